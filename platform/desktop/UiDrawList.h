#pragma once
// The 2D interface as a list of things to draw, built on the CPU from the widget tree so that what
// the window shows can be checked without one.
//
// Order: root canvases in draw order, each canvas's graphics in draw order (Canvas); later
// commands cover earlier ones. Images become textured quads (the sprite's rectangle of its texture,
// cut by the fill amount; no sprite: a plain rectangle in the colour); texts keep their words and
// leave the glyphs to the renderer. Graphics of any other kind (the invisible input blocker) draw
// nothing. So does whatever cannot show: a colour with no opacity, an empty rectangle or text, a
// size of 0, or a graphic wholly outside its masks.

#include "platform/math/Math.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"
#include "platform/ui/Text.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelv {

class Graphic;

enum class UiDrawKind { Quad = 0, Text };

struct UiDrawCommand {
    UiDrawKind kind = UiDrawKind::Quad;
    const Graphic* source = nullptr;  // valid until the tree changes
    Color color = Colors::White;
    // Screen pixels outside which nothing of this command shows (the RectMasks above it); none:
    // the whole window.
    std::optional<Rect> clip;

    // [Quad] Corners in screen pixels (lower left, lower right, upper right, upper left of the
    // image as it was drawn, so a mirroring scale swaps them on the screen) and the texture point
    // at each; no texture: plain colour.
    std::array<Vector2, 4> corners{};
    std::array<Vector2, 4> uvs{};
    std::shared_ptr<Texture> texture;

    // [Text] The text as set, its size in screen pixels, and the rectangle it is placed in.
    std::string text;
    float pixelSize = 0.f;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Rect rect;
};

// Appends this frame's interface to `out`, in drawing order.
void BuildUiDrawList(std::vector<UiDrawCommand>& out);

// The overlap of two rectangles; empty (zero size) when they do not meet.
Rect IntersectRects(const Rect& a, const Rect& b);

}  // namespace kelv
