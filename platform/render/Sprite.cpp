/*
 * Checks a texture rectangle and its scale, then builds a sprite that shares the texture; a
 * refused argument gives null before anything is made.
 */
#include "platform/render/Sprite.h"

#include <cmath>

namespace kelv {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, const Rect& rect,
                                       const Vector2& pivot, float pixelsPerUnit, uint32_t extrude,
                                       SpriteMeshType meshType) {
    if (!texture) return nullptr;
    if (!std::isfinite(pixelsPerUnit) || pixelsPerUnit <= 0.f) return nullptr;
    if (!std::isfinite(pivot.x) || !std::isfinite(pivot.y)) return nullptr;
    // Tested before the ranges, because NaN would slip through comparisons such as width <= 0.
    if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
        !std::isfinite(rect.height))
        return nullptr;
    if (rect.width <= 0.f || rect.height <= 0.f || rect.x < 0.f || rect.y < 0.f) return nullptr;
    // Touching the far edge is allowed: x 192 with width 64 fits a texture 256 wide.
    if (rect.x + rect.width > static_cast<float>(texture->GetWidth()) ||
        rect.y + rect.height > static_cast<float>(texture->GetHeight()))
        return nullptr;

    std::shared_ptr<Sprite> sprite(new Sprite());
    sprite->mTexture = std::move(texture);
    sprite->mRect = rect;
    sprite->mPivot = pivot;
    sprite->mPixelsPerUnit = pixelsPerUnit;
    sprite->mExtrude = extrude;
    sprite->mMeshType = meshType;
    return sprite;
}

}  // namespace kelv
