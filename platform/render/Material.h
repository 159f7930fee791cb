#pragma once
// A material: what a renderer draws its surface with. A shader kind picks the back end's program;
// the rest is named properties (colours, textures, numbers), shader keywords and a render queue.
//
// Property names follow the usual shader conventions, since app code addresses them by name:
// "_Color" is the main colour (white unless set), "_MainTex" the main texture, "_EmissionColor"
// the emitted colour (black unless set); the keyword "_EMISSION" switches emission on.
//
// Materials are shared (std::shared_ptr). A renderer hands out its own copy on request (see
// Renderer::GetMaterials), so that colouring one model does not colour every model made from the
// same template.

#include "platform/math/Math.h"
#include "platform/render/Texture.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kelv {

enum class ShaderKind {
    Standard = 0,      // lit, opaque
    Unlit,             // colour times texture, opaque
    UnlitTransparent,  // colour times texture, blended
    Sprite,            // sprites: blended, vertex colour
    Line,              // lines and trails: blended, vertex colour
    Count,             // stays last
};

const char* ShaderKindName(ShaderKind kind);

// How emission takes part in global illumination; EmissiveIsBlack tells the lighting to ignore it.
enum class GlobalIlluminationFlags : uint32_t {
    None = 0,
    RealtimeEmissive = 1,
    BakedEmissive = 2,
    AnyEmissive = 3,
    EmissiveIsBlack = 4,
};

namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
inline constexpr int FromShader = -1;
}  // namespace RenderQueue

namespace MaterialProperty {
inline constexpr const char* Color = "_Color";
inline constexpr const char* MainTexture = "_MainTex";
inline constexpr const char* EmissionColor = "_EmissionColor";
}  // namespace MaterialProperty

class Material {
public:
    // [SECTION] Construction
    static std::shared_ptr<Material> Create(std::string name, ShaderKind shader = ShaderKind::Standard);
    // A copy with every property, keyword and flag, and the same name (the texture is shared).
    std::shared_ptr<Material> Clone() const;
    // The material of things made without one (primitives, renderers of damaged models): one
    // shared Standard material named "Default-Material".
    static std::shared_ptr<Material> GetDefault();

    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    const std::string& GetName() const { return mName; }
    void SetName(std::string name);
    ShaderKind GetShader() const { return mShader; }
    void SetShader(ShaderKind shader);
    // Moves on every change, for the back end's cached state.
    uint64_t GetRevision() const { return mRevision; }

    // [SECTION] Render queue: lower queues draw first; from Transparent on, back to front.
    // The shader's queue (Geometry, or Transparent for the blended kinds) unless set.
    int GetRenderQueue() const;
    // RenderQueue::FromShader returns to the shader's queue; other values below 0 or above 5000
    // are refused.
    bool SetRenderQueue(int queue);

    // [SECTION] Properties
    Color GetColor() const { return GetColor(MaterialProperty::Color); }
    void SetColor(const Color& color) { SetColor(MaterialProperty::Color, color); }
    // A colour the material does not have reads as black, except "_Color" (white).
    Color GetColor(const std::string& property) const;
    void SetColor(const std::string& property, const Color& color);
    float GetFloat(const std::string& property) const;  // 0 when unset
    void SetFloat(const std::string& property, float value);
    const std::shared_ptr<Texture>& GetMainTexture() const {
        return GetTexture(MaterialProperty::MainTexture);
    }
    void SetMainTexture(std::shared_ptr<Texture> texture) {
        SetTexture(MaterialProperty::MainTexture, std::move(texture));
    }
    const std::shared_ptr<Texture>& GetTexture(const std::string& property) const;  // empty when unset
    void SetTexture(const std::string& property, std::shared_ptr<Texture> texture);
    // True for the properties the shader kind declares and for any property set on the material.
    bool HasProperty(const std::string& property) const;

    // [SECTION] Keywords
    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const;
    std::vector<std::string> GetKeywords() const;  // sorted

    GlobalIlluminationFlags GetGlobalIlluminationFlags() const { return mGiFlags; }
    void SetGlobalIlluminationFlags(GlobalIlluminationFlags flags);

private:
    Material(std::string name, ShaderKind shader) : mName(std::move(name)), mShader(shader) {}
    void Touch() { ++mRevision; }

    std::string mName;
    ShaderKind mShader = ShaderKind::Standard;
    int mRenderQueue = RenderQueue::FromShader;
    std::map<std::string, Color> mColors;
    std::map<std::string, float> mFloats;
    std::map<std::string, std::shared_ptr<Texture>> mTextures;
    std::set<std::string> mKeywords;
    GlobalIlluminationFlags mGiFlags = GlobalIlluminationFlags::EmissiveIsBlack;
    uint64_t mRevision = 0;
};

}  // namespace kelv
