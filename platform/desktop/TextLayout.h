#pragma once
// Where the lines of a text label go on the screen. The label shows its text as given: lines break
// at "\n" only (a "\r" before it is dropped) and are never wrapped, so a line wider than its
// rectangle runs over its edge the way the label's preferred width says it will.

#include "platform/math/Math.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Text.h"

#include <span>
#include <string_view>
#include <vector>

namespace kelv {

// The lines of `text`, views into it, in order; an empty text is one empty line.
std::vector<std::string_view> SplitTextLines(std::string_view text);

// The top-left corner of each line, in screen pixels (y up), for lines of the given widths placed
// `lineHeight` apart inside `rect` by `anchor`. Corners are whole pixels, so glyphs land on the
// pixel grid and stay sharp.
std::vector<Vector2> PlaceTextLines(std::span<const float> widths, float lineHeight, const Rect& rect,
                                    TextAnchor anchor);

}  // namespace kelv
