/*
 * Turns a sprite into a rectangle around its pivot, as a box for bounds and as a four-corner mesh
 * for drawing. Both divide pixels by the pixels per unit and mirror a flipped axis at the pivot,
 * so they have to change together. The mesh is built anew on each call from the present sprite,
 * colour and flips.
 */
#include "platform/render/SpriteRenderer.h"

#include "platform/render/Mesh.h"

namespace kelv {

namespace {

// One material for all sprite renderers until they are given another, so a change made through
// GetSharedMaterial shows on each of them.
std::shared_ptr<Material> DefaultSpriteMaterial() {
    static const std::shared_ptr<Material> material = Material::Create("Sprites-Default", ShaderKind::Sprite);
    return material;
}

}  // namespace

SpriteRenderer::SpriteRenderer() { SetSharedMaterial(DefaultSpriteMaterial()); }

Bounds SpriteRenderer::GetLocalBounds() const {
    if (!mSprite) return Bounds();
    const float ppu = mSprite->GetPixelsPerUnit();
    const Vector2 pivot = mSprite->GetPivotPixels() / ppu;
    const Vector2 size = mSprite->GetBoundsSize();
    const Vector2 flip(mFlipX ? -1.f : 1.f, mFlipY ? -1.f : 1.f);
    // FromMinMax takes the corners in either order, so a flip only mirrors them.
    return Bounds::FromMinMax(Vector3(-pivot * flip, 0.f), Vector3((size - pivot) * flip, 0.f));
}

Bounds SpriteRenderer::GetBounds() const {
    if (!mSprite) return Bounds(GetTransform().GetPosition(), Vector3(0.f));
    return GetLocalBounds().Transformed(GetTransform().GetLocalToWorldMatrix());
}

void SpriteRenderer::BakeMesh(Mesh& out) const {
    out.Clear();
    if (!mSprite) return;
    const float ppu = mSprite->GetPixelsPerUnit();
    const Vector2 pivot = mSprite->GetPivotPixels() / ppu;
    const Vector2 size = mSprite->GetBoundsSize();
    const float sx = mFlipX ? -1.f : 1.f, sy = mFlipY ? -1.f : 1.f;
    // With a size of 2 x 1 and the pivot at (0.5, 0), x runs from -0.5 to 1.5; flipped in x it
    // runs from 0.5 to -1.5.
    const Vector2 lo(-pivot.x * sx, -pivot.y * sy);
    const Vector2 hi((size.x - pivot.x) * sx, (size.y - pivot.y) * sy);
    const Rect& r = mSprite->GetRect();
    const float tw = static_cast<float>(mSprite->GetTexture()->GetWidth());
    const float th = static_cast<float>(mSprite->GetTexture()->GetHeight());
    const Vector2 uv0(r.x / tw, r.y / th), uv1((r.x + r.width) / tw, (r.y + r.height) / th);
    out.SetVertices({Vector3(lo.x, lo.y, 0.f), Vector3(hi.x, lo.y, 0.f), Vector3(hi.x, hi.y, 0.f),
                     Vector3(lo.x, hi.y, 0.f)});
    out.SetUVs({uv0, Vector2(uv1.x, uv0.y), uv1, Vector2(uv0.x, uv1.y)});
    out.SetColors({mColor, mColor, mColor, mColor});
    // Facing -z, towards a camera that looks along +z; a flip on one axis turns the winding.
    const Vector3 n(0.f, 0.f, -1.f);
    out.SetNormals({n, n, n, n});
    std::vector<uint32_t> tris{0, 2, 1, 0, 3, 2};
    // Two flips together are a half turn, which keeps the winding, so only a single flip swaps the
    // order.
    if (mFlipX != mFlipY) tris = {0, 1, 2, 0, 2, 3};
    out.SetTriangles(std::move(tris));
}

}  // namespace kelv
