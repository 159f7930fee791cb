/*
 * Checks the flat list of draw commands that BuildUiDrawList makes from the canvases in a running
 * Engine: their order, what is left out, quad corners and texture coordinates, clip rectangles and
 * text size. A test places objects with MakeRect or Make, calls Build for a fresh list and
 * compares the commands' names or fields. Nothing is rendered, so no window or display is
 * involved. Coordinates are screen pixels with y running upwards.
 */
#include "platform/desktop/UiDrawList.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputBlocker.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kelv {
namespace {

class UiDrawListTest : public ::testing::Test {
protected:
    // The screen size is set through a static call, so it is set again for each test rather than
    // relying on what an earlier one left.
    void SetUp() override {
        Canvas::SetScreenSize({800.f, 600.f});
        mCanvasRect = RectTransform::CreateObject("Canvas");
        mCanvas = mCanvasRect->GetSceneObject().AddComponent<Canvas>();
    }
    // A rectangle placed by its lower-left corner in its parent.
    RectTransform* MakeRect(const std::string& name, Rect r, RectTransform* parent = nullptr) {
        RectTransform* rect =
            RectTransform::CreateObject(name, &(parent ? parent : mCanvasRect)->GetTransform());
        // With both anchors and the pivot at zero, the anchored position is the offset from the
        // parent's lower-left corner and the size delta is the full size, since anchors that
        // coincide add no size of their own.
        rect->SetAnchorMin({0.f, 0.f});
        rect->SetAnchorMax({0.f, 0.f});
        rect->SetPivot({0.f, 0.f});
        rect->SetAnchoredPosition({r.x, r.y});
        rect->SetSizeDelta({r.width, r.height});
        return rect;
    }
    template <class T>
    T* Make(const std::string& name, Rect r, RectTransform* parent = nullptr) {
        return MakeRect(name, r, parent)->GetSceneObject().AddComponent<T>();
    }
    // BuildUiDrawList is given no scene or canvas: it finds them itself, so creating the objects
    // is all a test has to do.
    std::vector<UiDrawCommand> Build() {
        std::vector<UiDrawCommand> list;
        BuildUiDrawList(list);
        return list;
    }
    // Follows each command's source pointer, so it must run while the objects that were drawn
    // still exist.
    static std::vector<std::string> NamesOf(const std::vector<UiDrawCommand>& list) {
        std::vector<std::string> names;
        for (const UiDrawCommand& c : list) names.push_back(c.source->GetSceneObject().GetName());
        return names;
    }

    // Must exist before SetUp creates scene objects; the raw pointers below only refer to what was
    // created and are not deleted here.
    Engine mEngine;
    RectTransform* mCanvasRect = nullptr;
    Canvas* mCanvas = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(UiDrawListTest, CanvasesDrawBySortOrderAndObjectsBySiblingOrderParentsFirst) {
    auto* panel = Make<Image>("Panel", {0, 0, 100, 100});
    Make<Image>("Child", {10, 10, 20, 20}, panel->GetRectTransform());
    Make<Image>("Dialog", {0, 0, 50, 50});
    RectTransform* overlayRect = RectTransform::CreateObject("Overlay");
    // This canvas is created last, yet its lower sort order puts its content first in the list,
    // behind everything on the fixture's canvas.
    overlayRect->GetSceneObject().AddComponent<Canvas>()->SetSortOrder(-1);
    Make<Image>("Behind", {0, 0, 10, 10}, overlayRect);

    EXPECT_EQ(NamesOf(Build()), (Names{"Behind", "Panel", "Child", "Dialog"}));

    // Bringing the panel to the front puts it and its child over the dialog.
    panel->GetTransform().SetAsLastSibling();
    EXPECT_EQ(NamesOf(Build()), (Names{"Behind", "Dialog", "Panel", "Child"}));
}

// Each object after the first has one reason not to show, so an extra name in the result points at
// the rule that failed.
TEST_F(UiDrawListTest, WhatCannotShowIsLeftOut) {
    Make<Image>("Shown", {0, 0, 10, 10});
    Make<Image>("Invisible", {0, 0, 10, 10})->SetAlpha(0.f);
    Make<Image>("Disabled", {0, 0, 10, 10})->SetEnabled(false);
    Make<Image>("Inactive", {0, 0, 10, 10})->GetSceneObject().SetActive(false);
    Make<Image>("NoWidth", {0, 0, 0, 10});
    Make<Image>("Unfilled", {0, 0, 10, 10})->SetFillAmount(0.f);
    // It is coloured and covers the whole screen, so only its being an InputBlocker can keep it
    // out of the list.
    Make<InputBlocker>("Blocker", {0, 0, 800, 600})->SetColor(Colors::White);
    Make<Text>("EmptyText", {0, 0, 10, 10});
    // It has words and a rectangle; the zero font size alone leaves it out.
    auto* tiny = Make<Text>("NoSize", {0, 0, 10, 10});
    tiny->SetText("x");
    tiny->SetFontSize(0.f);

    EXPECT_EQ(NamesOf(Build()), (Names{"Shown"}));
}

TEST_F(UiDrawListTest, AnImageShowsItsSpritesPartOfTheTextureCutByTheFill) {
    auto texture = Texture::Create(200, 100);
    // The sprite is the right half of the texture.
    auto sprite = Sprite::Create(texture, Rect(100.f, 0.f, 100.f, 100.f), {0.5f, 0.5f}, 100.f);
    ASSERT_TRUE(sprite);
    struct Case {
        const char* what;
        float fill;
        float right;  // screen x of the quad's right edge
        float u1;     // texture x at that edge
    };
    // For the quarter, the right edge is 40 + 0.25 * 100 = 65. The sprite covers u from 0.5 to 1,
    // so u at that edge is 0.5 + 0.25 * 0.5 = 0.625: the picture is cut, not squeezed.
    const Case cases[] = {
        {"whole", 1.f, 140.f, 1.f},
        {"a quarter: the left quarter of the picture", 0.25f, 65.f, 0.625f},
    };
    auto* image = Make<Image>("Bar", {40, 30, 100, 50});
    image->SetSprite(sprite);
    image->SetColor(Color(1.f, 0.5f, 0.25f, 0.75f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        image->SetFillAmount(c.fill);
        const auto list = Build();
        ASSERT_EQ(list.size(), 1u);
        const UiDrawCommand& quad = list[0];
        EXPECT_EQ(quad.kind, UiDrawKind::Quad);
        EXPECT_EQ(quad.texture, texture);
        EXPECT_EQ(quad.color, Color(1.f, 0.5f, 0.25f, 0.75f));
        // Corner 0 is the lower left and corner 2 the upper right. The top stays at 30 + 50 = 80
        // for both fills, because this fill cuts only the width.
        EXPECT_EQ(quad.corners[0], Vector2(40.f, 30.f));
        EXPECT_EQ(quad.corners[2], Vector2(c.right, 80.f));
        EXPECT_FLOAT_EQ(quad.uvs[0].x, 0.5f);
        EXPECT_FLOAT_EQ(quad.uvs[2].x, c.u1);
        EXPECT_FLOAT_EQ(quad.uvs[0].y, 0.f);
        EXPECT_FLOAT_EQ(quad.uvs[2].y, 1.f);
    }
}

TEST_F(UiDrawListTest, AnImageWithoutASpriteIsAPlainRectangleAndAMirroringScaleSwapsItsCorners) {
    auto* image = Make<Image>("Swatch", {100, 100, 40, 20});
    RectTransform* rect = image->GetRectTransform();
    // Moving pivot and position together keeps the unscaled rectangle at x 100 to 140. Scaling by
    // -2 about x 120 then sends the left edge to 120 + 40 = 160 and the right edge to 120 - 40 =
    // 80.
    rect->SetPivot({0.5f, 0.5f});
    rect->SetAnchoredPosition({120.f, 110.f});
    rect->SetLocalScale({-2.f, 1.f});
    const auto list = Build();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].texture, nullptr);
    // The image's own left edge is on the screen's right.
    EXPECT_EQ(list[0].corners[0], Vector2(160.f, 100.f));
    EXPECT_EQ(list[0].corners[1], Vector2(80.f, 100.f));
}

TEST_F(UiDrawListTest, MasksClipToTheOverlapOfEveryEnabledMaskAbove) {
    RectTransform* viewport = MakeRect("Viewport", {100, 100, 200, 200});
    viewport->GetSceneObject().AddComponent<RectMask>();
    // Inner covers x 150 to 450 and y 50 to 150 on the screen, the viewport 100 to 300 both ways.
    // Their overlap is x 150 to 300 and y 100 to 150, which is the clip expected below.
    RectTransform* inner = MakeRect("Inner", {50, -50, 300, 100}, viewport);
    RectMask* innerMask = inner->GetSceneObject().AddComponent<RectMask>();
    Make<Image>("Row", {0, 60, 1000, 20}, inner);
    Make<Image>("Gone", {0, 500, 10, 10}, viewport);  // wholly outside its mask

    auto list = Build();
    ASSERT_EQ(NamesOf(list), (Names{"Row"}));
    ASSERT_TRUE(list[0].clip);
    EXPECT_EQ(*list[0].clip, Rect(150.f, 100.f, 150.f, 50.f));

    // Only the mask component is switched off; its object stays active, so the row is still drawn
    // and just the viewport's clip is left.
    innerMask->SetEnabled(false);
    list = Build();
    ASSERT_TRUE(list[0].clip);
    EXPECT_EQ(*list[0].clip, Rect(100.f, 100.f, 200.f, 200.f));
}

TEST_F(UiDrawListTest, ATextKeepsItsWordsAlignmentAndScreenRectangleAtItsScale) {
    RectTransform* zoomed = MakeRect("Zoomed", {0, 0, 400, 300});
    // The pivot is the lower-left corner, which lies at the screen's origin, so doubling turns the
    // text's 100 by 30 rectangle into 200 by 60 and its font size of 14 into 28 pixels.
    zoomed->SetLocalScale({2.f, 2.f});
    auto* text = Make<Text>("Status", {10, 20, 100, 30}, zoomed);
    text->SetText("Loading\nplease wait");
    text->SetFontSize(14.f);
    text->SetAlignment(TextAnchor::MiddleCenter);
    const auto list = Build();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, UiDrawKind::Text);
    EXPECT_EQ(list[0].text, "Loading\nplease wait");
    EXPECT_FLOAT_EQ(list[0].pixelSize, 28.f);
    EXPECT_EQ(list[0].alignment, TextAnchor::MiddleCenter);
    const Rect expected = text->GetRectTransform()->GetScreenRect();
    EXPECT_EQ(list[0].rect, expected);
    // Pins the expected rectangle itself: without this, two equally unscaled rectangles would also
    // compare equal.
    EXPECT_FLOAT_EQ(expected.width, 200.f);
}

TEST(IntersectRectsTest, OverlapOrNothing) {
    EXPECT_EQ(IntersectRects({0, 0, 10, 10}, {5, 5, 10, 10}), Rect(5, 5, 5, 5));
    // The overlap would run from x 20 to x 10; the width must come out as 0, not as -10.
    EXPECT_EQ(IntersectRects({0, 0, 10, 10}, {20, 0, 10, 10}).width, 0.f);
    EXPECT_EQ(IntersectRects({0, 0, 10, 10}, {10, 0, 10, 10}).width, 0.f);  // touching edges
}

}  // namespace
}  // namespace kelv
