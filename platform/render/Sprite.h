#pragma once
// A sprite: a rectangle of a texture with a pivot and a scale (pixels per world unit). Sprites share
// their texture; painting the texture changes every sprite made over it.

#include "platform/math/Math.h"
#include "platform/render/Texture.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelv {

// A rectangle in pixels of a texture, from its bottom-left corner.
struct Rect {
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float width_, float height_)
        : x(x_), y(y_), width(width_), height(height_) {}
    bool operator==(const Rect&) const = default;
};

// How a renderer covers the sprite: the whole rectangle, or a mesh hugging its opaque pixels.
enum class SpriteMeshType { FullRect = 0, Tight = 1 };

class Sprite {
public:
    // A sprite over `rect` of the texture. The pivot is relative to the rectangle: (0, 0) its
    // bottom-left corner, (0.5, 0.5) its centre. Nothing when the texture is missing, the rectangle
    // is empty or reaches outside the texture, or the pixels per unit are not a positive number.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, const Rect& rect,
                                          const Vector2& pivot, float pixelsPerUnit, uint32_t extrude = 0,
                                          SpriteMeshType meshType = SpriteMeshType::Tight);

    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;

    const std::string& GetName() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }

    // Never empty.
    const std::shared_ptr<Texture>& GetTexture() const { return mTexture; }
    const Rect& GetRect() const { return mRect; }
    const Vector2& GetNormalizedPivot() const { return mPivot; }
    // The pivot in pixels from the rectangle's bottom-left corner.
    Vector2 GetPivotPixels() const { return {mPivot.x * mRect.width, mPivot.y * mRect.height}; }
    float GetPixelsPerUnit() const { return mPixelsPerUnit; }
    uint32_t GetExtrude() const { return mExtrude; }
    SpriteMeshType GetMeshType() const { return mMeshType; }
    // The rectangle's size in world units (pixels / pixels per unit).
    Vector2 GetBoundsSize() const { return {mRect.width / mPixelsPerUnit, mRect.height / mPixelsPerUnit}; }

private:
    Sprite() = default;

    std::string mName;
    std::shared_ptr<Texture> mTexture;
    Rect mRect;
    Vector2 mPivot{0.f, 0.f};
    float mPixelsPerUnit = 100.f;
    uint32_t mExtrude = 0;
    SpriteMeshType mMeshType = SpriteMeshType::Tight;
};

}  // namespace kelv
