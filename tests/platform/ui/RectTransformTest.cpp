/*
 * Checks how anchors, pivot, position, size and scale combine into a screen rectangle, and how
 * points are mapped back from the screen. The tests set fields and read the result at once; no
 * frame is run, so the rectangle must follow its fields and its ancestors without a layout pass.
 * Expected values are in screen pixels with the origin at the lower left, inside the fixture's 800
 * x 600 canvas. The later tests cover the edges: zero scale, values that are not finite, and
 * parents without a rectangle.
 */
#include "UiTestSupport.h"
#include "platform/ui/RectTransform.h"

#include <limits>

namespace kelv {
namespace {

using RectTransformTest = UiTest;

// Compares member by member with a tolerance of a few float steps, since scaled and anchored edges
// pick up rounding.
void ExpectRect(const Rect& actual, const Rect& expected, const std::string& what) {
    EXPECT_FLOAT_EQ(actual.x, expected.x) << what;
    EXPECT_FLOAT_EQ(actual.y, expected.y) << what;
    EXPECT_FLOAT_EQ(actual.width, expected.width) << what;
    EXPECT_FLOAT_EQ(actual.height, expected.height) << what;
}

TEST_F(RectTransformTest, AnchorsPivotAndSizePlaceTheRectangleInItsParent) {
    struct Case {
        const char* what;
        Vector2 anchorMin, anchorMax, pivot, position, size;
        Rect screen;
    };
    // The size is the anchor span plus the size field, and the pivot sits at its own fraction of
    // the span plus the position. The upper-right case gives 800 - 5 - 20 = 775 and 600 - 5 - 10 =
    // 585. The inset case gives 800 - 20 = 780 wide. In the last case the span runs from 200 to
    // 600, so a size of 0 still gives a width of 400.
    const Case cases[] = {
        {"centred point anchor",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.f, 0.f},
         {100.f, 50.f},
         Rect(350.f, 275.f, 100.f, 50.f)},
        {"lower-left corner",
         {0.f, 0.f},
         {0.f, 0.f},
         {0.f, 0.f},
         {10.f, 20.f},
         {30.f, 40.f},
         Rect(10.f, 20.f, 30.f, 40.f)},
        {"upper-right, pivot at its top right",
         {1.f, 1.f},
         {1.f, 1.f},
         {1.f, 1.f},
         {-5.f, -5.f},
         {20.f, 10.f},
         Rect(775.f, 585.f, 20.f, 10.f)},
        {"stretched with a 10 px inset",
         {0.f, 0.f},
         {1.f, 1.f},
         {0.5f, 0.5f},
         {0.f, 0.f},
         {-20.f, -20.f},
         Rect(10.f, 10.f, 780.f, 580.f)},
        {"top strip",
         {0.f, 1.f},
         {1.f, 1.f},
         {0.5f, 1.f},
         {0.f, 0.f},
         {0.f, 60.f},
         Rect(0.f, 540.f, 800.f, 60.f)},
        {"anchored at the pivot's point of a stretched anchor span",
         {0.25f, 0.f},
         {0.75f, 0.f},
         {0.f, 0.f},
         {0.f, 0.f},
         {0.f, 10.f},
         Rect(200.f, 0.f, 400.f, 10.f)},
    };
    // One rectangle serves all cases, so each case has to set all five fields or it would inherit
    // values from the one before.
    RectTransform* rect = RectTransform::CreateObject("r", &mCanvasRect->GetTransform());
    for (const Case& c : cases) {
        rect->SetAnchorMin(c.anchorMin);
        rect->SetAnchorMax(c.anchorMax);
        rect->SetPivot(c.pivot);
        rect->SetAnchoredPosition(c.position);
        rect->SetSizeDelta(c.size);
        ExpectRect(rect->GetScreenRect(), c.screen, c.what);
    }
}

TEST_F(RectTransformTest, NestedScaledRectanglesMapScreenPointsBothWays) {
    RectTransform* parent = MakeRect("parent", 100.f, 100.f, 200.f, 200.f);
    // Changing the pivot keeps the anchored position, so the rectangle itself shifts by half its
    // size.
    parent->SetPivot({0.5f, 0.5f});  // now centred on (100, 100)
    parent->SetLocalScale({2.f, 2.f});
    RectTransform* child = MakeRect("child", 0.f, 0.f, 50.f, 20.f, parent);
    child->SetPivot({0.5f, 0.5f});
    child->SetAnchoredPosition({10.f, 0.f});  // pivot at the parent's local (-90, -100)

    ExpectRect(parent->GetScreenRect(), Rect(-100.f, -100.f, 400.f, 400.f), "parent");
    // The child's pivot lands at 100 + 2 * -90 = -80 and 100 + 2 * -100 = -100. Its 50 x 20
    // doubles to 100 x 40, and half of that is taken off to reach the lower-left corner.
    ExpectRect(child->GetScreenRect(), Rect(-130.f, -120.f, 100.f, 40.f), "child");
    // The child's own scale is still 1; the 2 comes from its parent.
    EXPECT_EQ(child->GetScreenScale(), Vector2(2.f, 2.f));
    EXPECT_EQ(child->GetParentScreenScale(), Vector2(2.f, 2.f));

    Vector2 local;
    // Local points are measured from the pivot: (-60 + 80) / 2 = 10 and (-80 + 100) / 2 = 10.
    ASSERT_TRUE(child->ScreenPointToLocalPoint({-60.f, -80.f}, local));
    EXPECT_EQ(local, Vector2(10.f, 10.f));
    EXPECT_EQ(child->LocalPointToScreenPoint(local), Vector2(-60.f, -80.f));
    // The right edge is at -130 + 100 = -30, so these two points lie one pixel on either side of
    // it.
    EXPECT_TRUE(child->ContainsScreenPoint({-31.f, -81.f}));
    EXPECT_FALSE(child->ContainsScreenPoint({-29.f, -81.f}));
}

TEST_F(RectTransformTest, AZeroScaleHasNoLocalPoint) {
    RectTransform* rect = MakeRect("flat", 0.f, 0.f, 10.f, 10.f);
    rect->SetLocalScale({0.f, 1.f});
    // A scale of 0 cannot be divided out again. The call must report that and leave the output as
    // it was, which the preset 7s reveal.
    Vector2 local{7.f, 7.f};
    EXPECT_FALSE(rect->ScreenPointToLocalPoint({1.f, 1.f}, local));
    EXPECT_EQ(local, Vector2(7.f, 7.f));
}

TEST_F(RectTransformTest, OffsetsMoveOneEdgeAndKeepTheOther) {
    RectTransform* rect = RectTransform::CreateObject("inset", &mCanvasRect->GetTransform());
    rect->SetAnchorMin({0.f, 0.f});
    rect->SetAnchorMax({1.f, 1.f});
    // An off-centre pivot makes the test strict: moving one edge changes the size and also the
    // position. Moving the left edge in by 20 narrows the width to 780 and needs a position of 20
    // + 0.3 * 780 - 0.3 * 800 = 14 to hold the right edge.
    rect->SetPivot({0.3f, 0.8f});
    rect->SetSizeDelta({0.f, -100.f});
    rect->SetAnchoredPosition({0.f, 30.f});
    const Rect before = rect->GetScreenRect();

    // Passing the current y back leaves the vertical edges where they are.
    rect->SetOffsetMin({20.f, rect->GetOffsetMin().y});
    rect->SetOffsetMax({-20.f, rect->GetOffsetMax().y});
    const Rect after = rect->GetScreenRect();
    ExpectRect(after, Rect(20.f, before.y, 760.f, before.height), "inset 20 on the left and the right");
    EXPECT_EQ(rect->GetOffsetMin().x, 20.f);
    EXPECT_EQ(rect->GetOffsetMax().x, -20.f);
}

TEST_F(RectTransformTest, SizeWithCurrentAnchorsAllowsForTheAnchorSpan) {
    RectTransform* rect = RectTransform::CreateObject("half", &mCanvasRect->GetTransform());
    rect->SetAnchorMin({0.f, 0.f});
    rect->SetAnchorMax({0.5f, 1.f});
    rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 300.f);
    rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 50.f);
    EXPECT_FLOAT_EQ(rect->GetWidth(), 300.f);
    EXPECT_FLOAT_EQ(rect->GetHeight(), 50.f);
    // The anchors span 400 x 600 of the canvas, so the size field must hold 300 - 400 = -100 and
    // 50 - 600 = -550.
    EXPECT_EQ(rect->GetSizeDelta(), Vector2(-100.f, -550.f));
}

TEST_F(RectTransformTest, ARootCanvasSpansTheScreenWhateverItsOwnFieldsSay) {
    mCanvasRect->SetSizeDelta({5.f, 5.f});
    mCanvasRect->SetAnchoredPosition({300.f, 300.f});
    ExpectRect(mCanvasRect->GetScreenRect(), Rect(0.f, 0.f, 800.f, 600.f), "canvas");
    // The screen size is static and outlives the test; the fixture's SetUp sets it back to 800 x
    // 600 for the next one.
    Canvas::SetScreenSize({1024.f, 768.f});
    ExpectRect(mCanvasRect->GetScreenRect(), Rect(0.f, 0.f, 1024.f, 768.f), "resized");
    // One bad component refuses the whole size, so the valid 5 is not taken either.
    Canvas::SetScreenSize({-1.f, 5.f});
    EXPECT_EQ(Canvas::GetScreenSize(), Vector2(1024.f, 768.f));
}

TEST_F(RectTransformTest, AnAncestorWithoutARectangleIsPassedThrough) {
    // The middle object has no rectangle, so the inner one must measure itself against the nearest
    // ancestor that has one.
    SceneObject* bare =
        SceneObject::Create("group", &MakeRect("outer", 100.f, 100.f, 200.f, 100.f)->GetTransform());
    RectTransform* inner = RectTransform::CreateObject("inner", &bare->GetTransform());
    inner->SetAnchorMin({0.f, 0.f});
    inner->SetAnchorMax({1.f, 1.f});
    inner->SetSizeDelta({0.f, 0.f});
    ExpectRect(inner->GetScreenRect(), Rect(100.f, 100.f, 200.f, 100.f), "through a bare object");

    // A canvas object without a rectangle of its own still spans the screen.
    SceneObject* plainCanvas = SceneObject::Create("PlainCanvas");
    plainCanvas->AddComponent<Canvas>();
    RectTransform* full = RectTransform::CreateObject("full", &plainCanvas->GetTransform());
    full->SetAnchorMin({0.f, 0.f});
    full->SetAnchorMax({1.f, 1.f});
    full->SetSizeDelta({0.f, 0.f});
    ExpectRect(full->GetScreenRect(), Rect(0.f, 0.f, 800.f, 600.f), "under a bare canvas");
}

TEST_F(RectTransformTest, ValuesThatAreNotFiniteAreRefused) {
    RectTransform* rect = MakeRect("r", 1.f, 2.f, 3.f, 4.f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A vector is refused as a whole. Taking just its finite part would turn y from 2 into 0 here,
    // and the width from 3 into 0 on the next line.
    rect->SetAnchoredPosition({nan, 0.f});
    rect->SetSizeDelta({0.f, std::numeric_limits<float>::infinity()});
    rect->SetPivot({nan, nan});
    rect->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, nan);
    ExpectRect(rect->GetScreenRect(), Rect(1.f, 2.f, 3.f, 4.f), "unchanged");
}

}  // namespace
}  // namespace kelv
