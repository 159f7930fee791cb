/*
 * Checks the two steps of laying out text: splitting it into lines, then turning line widths, a
 * line height, a rectangle and an anchor into one top-left corner per line. The y axis points up,
 * so later lines have smaller y values.
 */
#include "platform/desktop/TextLayout.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kelv {
namespace {

TEST(TextLayoutTest, LinesBreakAtNewlinesOnlyAndDropTheReturnBeforeOne) {
    struct Case {
        std::string text;
        std::vector<std::string_view> lines;
    };
    // A trailing newline opens one more, empty line, and empty text still counts as one line.
    const Case cases[] = {
        {"one line", {"one line"}}, {"", {""}},         {"a\nb", {"a", "b"}}, {"a\r\nb\r\n", {"a", "b", ""}},
        {"\n\n", {"", "", ""}},     {"a\rb", {"a\rb"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitTextLines(c.text), c.lines) << c.text;
}

TEST(TextLayoutTest, EveryAnchorPlacesTheBlockAndEachLineInTheRectangle) {
    // A rectangle from (100, 200) to (300, 300); lines 40 and 80 wide, 20 apart.
    const Rect rect(100.f, 200.f, 200.f, 100.f);
    const std::vector<float> widths = {40.f, 80.f};
    struct Case {
        TextAnchor anchor;
        Vector2 first, second;  // top-left corners
    };
    const Case cases[] = {
        {TextAnchor::UpperLeft, {100, 300}, {100, 280}},    {TextAnchor::UpperCenter, {180, 300}, {160, 280}},
        {TextAnchor::UpperRight, {260, 300}, {220, 280}},   {TextAnchor::MiddleLeft, {100, 270}, {100, 250}},
        {TextAnchor::MiddleCenter, {180, 270}, {160, 250}}, {TextAnchor::MiddleRight, {260, 270}, {220, 250}},
        {TextAnchor::LowerLeft, {100, 240}, {100, 220}},    {TextAnchor::LowerCenter, {180, 240}, {160, 220}},
        {TextAnchor::LowerRight, {260, 240}, {220, 220}},
    };
    for (const Case& c : cases) {
        // Each line is aligned by its own width, the block by its total height. For MiddleCenter,
        // x is 100 + (200 - 40) / 2 = 180, and the top is 200 + (100 + 40) / 2 = 270.
        const auto corners = PlaceTextLines(widths, 20.f, rect, c.anchor);
        ASSERT_EQ(corners.size(), 2u);
        EXPECT_EQ(corners[0], c.first) << static_cast<int>(c.anchor);
        EXPECT_EQ(corners[1], c.second) << static_cast<int>(c.anchor);
    }
}

TEST(TextLayoutTest, CornersLandOnWholePixelsAndWideLinesRunOverTheEdges) {
    const std::vector<float> widths = {301.f};
    // x is 0.5 + (100 - 301) / 2, so the excess is split between both sides.
    const auto corners =
        PlaceTextLines(widths, 17.f, Rect(0.5f, 0.25f, 100.f, 33.f), TextAnchor::MiddleCenter);
    ASSERT_EQ(corners.size(), 1u);
    EXPECT_EQ(corners[0], Vector2(-100.f, 25.f));  // -100.0 and 25.25 rounded
}

}  // namespace
}  // namespace kelv
