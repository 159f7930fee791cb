/*
 * Cuts a label's text into lines and turns line widths into whole-pixel corners. The two functions
 * share no state and meet only in their order: entry i of the corners belongs to entry i of the
 * widths, so widths must be passed from the top line down.
 */
#include "platform/desktop/TextLayout.h"

#include <cmath>

namespace kelv {

// The placement below reads an anchor as row * 3 + column.
static_assert(static_cast<int>(TextAnchor::UpperLeft) == 0 &&
              static_cast<int>(TextAnchor::MiddleCenter) == 4 &&
              static_cast<int>(TextAnchor::LowerRight) == 8);

std::vector<std::string_view> SplitTextLines(std::string_view text) {
    std::vector<std::string_view> lines;
    // A final "\n" leaves an empty remainder that still becomes a line: "a\n" gives "a" and "".
    while (true) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::vector<Vector2> PlaceTextLines(std::span<const float> widths, float lineHeight, const Rect& rect,
                                    TextAnchor anchor) {
    const int column = static_cast<int>(anchor) % 3;  // left, centre, right
    const int row = static_cast<int>(anchor) / 3;     // upper, middle, lower
    const float blockHeight = lineHeight * static_cast<float>(widths.size());
    const float rectTop = rect.y + rect.height;
    float top = rectTop;
    // With rect.y 100, height 60 and two lines of 20, the top is 150 here, leaving 10 above and
    // below.
    if (row == 1) top = rect.y + (rect.height + blockHeight) * 0.5f;
    if (row == 2) top = rect.y + blockHeight;

    std::vector<Vector2> corners;
    corners.reserve(widths.size());
    for (size_t i = 0; i < widths.size(); ++i) {
        float left = rect.x;
        if (column == 1) left = rect.x + (rect.width - widths[i]) * 0.5f;
        if (column == 2) left = rect.x + rect.width - widths[i];
        corners.emplace_back(std::round(left), std::round(top - lineHeight * static_cast<float>(i)));
    }
    return corners;
}

}  // namespace kelv
