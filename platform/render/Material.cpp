/*
 * Holds what a renderer needs to know about a surface: a shader kind, a render queue, keywords,
 * and colours, floats and textures kept by property name. Getters fall back to a default when a
 * name was never set, so a new material needs no setup. Each setter that accepts its value ends
 * with Touch, even if the value is the same as before.
 */
#include "platform/render/Material.h"

namespace kelv {

const char* ShaderKindName(ShaderKind kind) {
    switch (kind) {
        case ShaderKind::Standard:
            return "Standard";
        case ShaderKind::Unlit:
            return "Unlit";
        case ShaderKind::UnlitTransparent:
            return "UnlitTransparent";
        case ShaderKind::Sprite:
            return "Sprite";
        case ShaderKind::Line:
            return "Line";
        case ShaderKind::Count:
            break;
    }
    return "Unknown";
}

std::shared_ptr<Material> Material::Create(std::string name, ShaderKind shader) {
    // Count only marks the end of the enum. Here it becomes Standard, while SetShader ignores it
    // and keeps the current shader.
    if (shader == ShaderKind::Count) shader = ShaderKind::Standard;
    return std::shared_ptr<Material>(new Material(std::move(name), shader));
}

// The property maps are copied, so later changes to one material leave the other alone, but the
// textures themselves are shared through their pointers. A new field must be added here too, or
// clones will lose it.
std::shared_ptr<Material> Material::Clone() const {
    auto copy = Create(mName, mShader);
    copy->mRenderQueue = mRenderQueue;
    copy->mColors = mColors;
    copy->mFloats = mFloats;
    copy->mTextures = mTextures;
    copy->mKeywords = mKeywords;
    copy->mGiFlags = mGiFlags;
    return copy;
}

std::shared_ptr<Material> Material::GetDefault() {
    // Shared by everything that has no material of its own; callers that colour a renderer get a
    // copy through the renderer, never this one.
    static const std::shared_ptr<Material> material = Create("Default-Material", ShaderKind::Standard);
    return material;
}

void Material::SetName(std::string name) {
    mName = std::move(name);
    Touch();
}

void Material::SetShader(ShaderKind shader) {
    if (shader == ShaderKind::Count) return;
    mShader = shader;
    Touch();
}

int Material::GetRenderQueue() const {
    // A queue set by hand wins; FromShader means the shader kind decides, so changing the shader
    // can then change the queue.
    if (mRenderQueue != RenderQueue::FromShader) return mRenderQueue;
    switch (mShader) {
        case ShaderKind::UnlitTransparent:
        case ShaderKind::Sprite:
        case ShaderKind::Line:
            return RenderQueue::Transparent;
        default:
            return RenderQueue::Geometry;
    }
}

bool Material::SetRenderQueue(int queue) {
    // Both 0 and 5000 are accepted, and FromShader goes back to the shader's own queue. A refused
    // value changes nothing and skips Touch.
    if (queue != RenderQueue::FromShader && (queue < 0 || queue > 5000)) return false;
    mRenderQueue = queue;
    Touch();
    return true;
}

Color Material::GetColor(const std::string& property) const {
    auto it = mColors.find(property);
    if (it != mColors.end()) return it->second;
    // White leaves a texture unchanged when multiplied with it, while black suits added colours
    // such as emission.
    return property == MaterialProperty::Color ? Colors::White : Colors::Black;
}

void Material::SetColor(const std::string& property, const Color& color) {
    mColors[property] = color;
    Touch();
}

float Material::GetFloat(const std::string& property) const {
    auto it = mFloats.find(property);
    return it != mFloats.end() ? it->second : 0.f;
}

void Material::SetFloat(const std::string& property, float value) {
    mFloats[property] = value;
    Touch();
}

const std::shared_ptr<Texture>& Material::GetTexture(const std::string& property) const {
    // The method returns a reference, so a missing property needs an empty pointer that outlives
    // the call.
    static const std::shared_ptr<Texture> none;
    auto it = mTextures.find(property);
    return it != mTextures.end() ? it->second : none;
}

void Material::SetTexture(const std::string& property, std::shared_ptr<Texture> texture) {
    // Setting null keeps the entry, so HasProperty still answers true for that name afterwards.
    mTextures[property] = std::move(texture);
    Touch();
}

bool Material::HasProperty(const std::string& property) const {
    // Any name that was once set counts, whatever the shader. The names below count even when
    // unset, as the getters have defaults for them.
    if (mColors.count(property) || mFloats.count(property) || mTextures.count(property)) return true;
    if (property == MaterialProperty::Color || property == MaterialProperty::MainTexture) return true;
    return mShader == ShaderKind::Standard && property == MaterialProperty::EmissionColor;
}

void Material::EnableKeyword(const std::string& keyword) {
    mKeywords.insert(keyword);
    Touch();
}

void Material::DisableKeyword(const std::string& keyword) {
    // Erasing a keyword that is not enabled does nothing, but Touch still runs.
    mKeywords.erase(keyword);
    Touch();
}

bool Material::IsKeywordEnabled(const std::string& keyword) const { return mKeywords.count(keyword) != 0; }

std::vector<std::string> Material::GetKeywords() const { return {mKeywords.begin(), mKeywords.end()}; }

void Material::SetGlobalIlluminationFlags(GlobalIlluminationFlags flags) {
    mGiFlags = flags;
    Touch();
}

}  // namespace kelv
