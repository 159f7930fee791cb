/*
 * Walks the root canvases and their graphics once and appends a command for each one that can
 * show. A graphic passes cheap tests first (opacity, a RectTransform, a clip with some area), then
 * AddImage or AddText fills in the part of the command for its kind or turns it down. Quads get a
 * last test against the clip once their corners are known. Nothing is kept between calls, and the
 * order of appending is the drawing order.
 */
#include "platform/desktop/UiDrawList.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace kelv {

namespace {

// The same masks that decide where a press lands (Graphic::IsInsideMasks) decide what shows.
std::optional<Rect> ClipOf(const Graphic& graphic) {
    // The walk starts at the graphic's own object, so a mask beside it clips it too. Masks that do
    // not meet leave a zero-size clip, which stays empty however many more are added; no mask at
    // all leaves no clip.
    std::optional<Rect> clip;
    for (const Transform* t = &graphic.GetTransform(); t; t = t->GetParent()) {
        const SceneObject& object = t->GetSceneObject();
        const RectMask* mask = object.GetComponent<RectMask>();
        if (!mask || !mask->IsEnabled()) continue;
        const RectTransform* rect = RectTransform::Of(object);
        if (!rect) continue;
        const Rect screen = rect->GetScreenRect();
        clip = clip ? IntersectRects(*clip, screen) : screen;
    }
    return clip;
}

// Written as negated comparisons so that a NaN size counts as empty.
bool IsEmpty(const Rect& r) { return !(r.width > 0.f) || !(r.height > 0.f); }

// A mirroring scale can put any corner lowest, so all four are compared.
Rect Bounds(const std::array<Vector2, 4>& corners) {
    Vector2 low = corners[0];
    Vector2 high = corners[0];
    for (const Vector2& c : corners) {
        low = glm::min(low, c);
        high = glm::max(high, c);
    }
    return Rect(low.x, low.y, high.x - low.x, high.y - low.y);
}

bool AddImage(const Image& image, const RectTransform& rect, UiDrawCommand& command) {
    const Rect local = image.GetDrawRect();
    if (IsEmpty(local)) return false;
    command.kind = UiDrawKind::Quad;
    const Vector2 corners[4] = {{local.x, local.y},
                                {local.x + local.width, local.y},
                                {local.x + local.width, local.y + local.height},
                                {local.x, local.y + local.height}};
    for (size_t i = 0; i < 4; ++i) command.corners[i] = rect.LocalPointToScreenPoint(corners[i]);

    const std::shared_ptr<Sprite>& sprite = image.GetActiveSprite();
    // Without a sprite the texture stays null and the uvs stay zero, which marks a plain coloured
    // quad.
    if (!sprite) return true;
    const Texture& texture = *sprite->GetTexture();
    const Rect& area = sprite->GetRect();
    const float width = static_cast<float>(texture.GetWidth());
    const float height = static_cast<float>(texture.GetHeight());
    // The fill cuts the picture with the rectangle: its left part stays, unsqueezed.
    const float u0 = area.x / width;
    // For an area at x 32, 64 wide, in a texture 128 wide, a fill of 0.5 gives u from 0.25 to 0.5.
    const float u1 = (area.x + area.width * image.GetFillAmount()) / width;
    const float v0 = area.y / height;
    const float v1 = (area.y + area.height) / height;
    command.uvs = {Vector2(u0, v0), Vector2(u1, v0), Vector2(u1, v1), Vector2(u0, v1)};
    command.texture = sprite->GetTexture();
    return true;
}

bool AddText(const Text& text, const RectTransform& rect, UiDrawCommand& command) {
    if (text.GetText().empty()) return false;
    // Only the vertical scale sizes the text, without its sign: font size 20 at a scale of -1.5
    // gives 30 pixels.
    const float pixelSize = text.GetFontSize() * std::abs(rect.GetScreenScale().y);
    if (!(pixelSize > 0.f) || !std::isfinite(pixelSize)) return false;
    command.kind = UiDrawKind::Text;
    command.text = text.GetText();
    command.pixelSize = pixelSize;
    command.alignment = text.GetAlignment();
    command.rect = rect.GetScreenRect();
    return true;
}

}  // namespace

Rect IntersectRects(const Rect& a, const Rect& b) {
    const float left = std::max(a.x, b.x);
    const float bottom = std::max(a.y, b.y);
    const float right = std::min(a.x + a.width, b.x + b.width);
    const float top = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that only share an edge do not overlap: 0..10 and 10..20 give left = right = 10,
    // hence zero size.
    if (!(right > left) || !(top > bottom)) return Rect(left, bottom, 0.f, 0.f);
    return Rect(left, bottom, right - left, top - bottom);
}

void BuildUiDrawList(std::vector<UiDrawCommand>& out) {
    for (const Canvas* canvas : Canvas::GetRootCanvasesInDrawOrder()) {
        for (const Graphic* graphic : canvas->CollectGraphics()) {
            if (!(graphic->GetColor().a > 0.f)) continue;
            const RectTransform* rect = graphic->GetRectTransform();
            if (!rect) continue;
            UiDrawCommand command;
            command.source = graphic;
            command.color = graphic->GetColor();
            command.clip = ClipOf(*graphic);
            if (command.clip && IsEmpty(*command.clip)) continue;
            // Stays false for a graphic that is neither Image nor Text, so its half-filled command
            // is discarded.
            bool added = false;
            if (const auto* image = dynamic_cast<const Image*>(graphic)) {
                added = AddImage(*image, *rect, command);
            } else if (const auto* text = dynamic_cast<const Text*>(graphic)) {
                added = AddText(*text, *rect, command);
            }
            if (!added) continue;
            // A text may run over its rectangle, so only quads are known to be wholly clipped.
            if (command.kind == UiDrawKind::Quad && command.clip &&
                IsEmpty(IntersectRects(*command.clip, Bounds(command.corners)))) {
                continue;
            }
            out.push_back(std::move(command));
        }
    }
}

}  // namespace kelv
