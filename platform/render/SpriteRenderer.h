#pragma once
// Draws a sprite as a rectangle in its object's x-y plane, the sprite's pivot at the object's
// origin, one world unit per `pixels per unit` pixels, tinted by a colour.

#include "platform/render/Renderer.h"
#include "platform/render/Sprite.h"

#include <memory>

namespace kelv {

class Mesh;

class SpriteRenderer : public Renderer {
public:
    SpriteRenderer();

    const std::shared_ptr<Sprite>& GetSprite() const { return mSprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { mSprite = std::move(sprite); }
    const Color& GetColor() const { return mColor; }
    void SetColor(const Color& color) { mColor = color; }
    bool GetFlipX() const { return mFlipX; }
    bool GetFlipY() const { return mFlipY; }
    void SetFlipX(bool flip) { mFlipX = flip; }
    void SetFlipY(bool flip) { mFlipY = flip; }

    // The rectangle in the object's space (zero without a sprite).
    Bounds GetLocalBounds() const;
    // Four corners and two triangles in the object's space, texture coordinates over the sprite's
    // rectangle of its texture and the colour as vertex colour. Empty without a sprite.
    void BakeMesh(Mesh& out) const;

    Bounds GetBounds() const override;
    bool HasGeometry() const override { return mSprite != nullptr; }

private:
    std::shared_ptr<Sprite> mSprite;
    Color mColor = Colors::White;
    bool mFlipX = false;
    bool mFlipY = false;
};

}  // namespace kelv
