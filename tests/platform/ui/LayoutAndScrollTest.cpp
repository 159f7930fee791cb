/*
 * Checks that a vertical group places its children in the layout pass, and that a scroll view
 * turns finger movement into a content position. Layout changes are made first and read back after
 * a frame or a forced canvas update. Scrolling is driven through fed touches, so those tests also
 * cover the way from input through the event system to the view. Screen y grows upwards, so a list
 * starts at its parent's top edge and runs towards smaller y.
 */
#include "UiTestSupport.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace kelv {
namespace {

using LayoutTest = UiTest;

TEST_F(LayoutTest, AVerticalGroupStacksActiveChildrenAtTheEndOfTheFrame) {
    RectTransform* list = MakeRect("List", 100.f, 0.f, 300.f, 600.f);
    auto* group = list->GetSceneObject().AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom. The list spans x 100 to 400 and y 0 to 600, so
    // children start at x 110, are 300 - 10 - 20 = 270 wide, and the first top edge is 600 - 5 =
    // 595.
    group->SetPadding(RectOffset{10.f, 20.f, 5.f, 7.f});
    group->SetSpacing(4.f);
    RectTransform* a = MakeRect("A", 0.f, 0.f, 50.f, 40.f, list);
    RectTransform* hidden = MakeRect("Hidden", 0.f, 0.f, 50.f, 999.f, list);
    RectTransform* b = MakeRect("B", 0.f, 0.f, 50.f, 60.f, list);
    // The pivots of a and b differ, so the group has to allow for the pivot when it lines up
    // edges.
    b->SetPivot({0.5f, 0.5f});
    hidden->GetSceneObject().SetActive(false);
    b->MarkForLayoutRebuild();

    EXPECT_FLOAT_EQ(a->GetScreenRect().y, 0.f) << "nothing moves before the layout pass";
    Frame();
    EXPECT_FALSE(b->IsMarkedForLayoutRebuild());
    const Rect ra = a->GetScreenRect();
    const Rect rb = b->GetScreenRect();
    EXPECT_FLOAT_EQ(ra.x, 110.f);
    EXPECT_FLOAT_EQ(ra.width, 270.f);
    EXPECT_FLOAT_EQ(ra.y + ra.height, 595.f);
    EXPECT_FLOAT_EQ(ra.height, 40.f);
    // The hidden child adds neither its height of 999 nor a second spacing.
    EXPECT_FLOAT_EQ(rb.y + rb.height, 595.f - 40.f - 4.f);
    EXPECT_FLOAT_EQ(rb.height, 60.f);
    EXPECT_FLOAT_EQ(rb.x, 110.f);

    // A child that grows in this frame is placed by this frame's pass.
    a->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 100.f);
    // Nothing is marked by hand after the resize, yet the new height must count: b's top edge
    // moves to 491.
    Frame();
    EXPECT_FLOAT_EQ(b->GetScreenRect().y + b->GetScreenRect().height, 595.f - 100.f - 4.f);

    group->SetChildControlWidth(false);
    b->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 30.f);
    // Runs the layout at once, without a frame. The group now leaves b's width alone but still
    // sets its left edge.
    Canvas::ForceUpdateCanvases();
    EXPECT_FLOAT_EQ(b->GetScreenRect().width, 30.f);
    EXPECT_FLOAT_EQ(b->GetScreenRect().x, 110.f);
}

// A pinch-zoom view holds its content still while a pinch is under way.
class HoldableScrollRect : public ScrollRect {
public:
    bool mHold = false;

protected:
    // Panning has to reach the content through this virtual call; a base class that wrote the
    // position directly would ignore the hold.
    void SetContentAnchoredPosition(const Vector2& position) override {
        if (!mHold) ScrollRect::SetContentAnchoredPosition(position);
    }
};

// The view covers 100 to 300 on both axes and the content is 400 x 600. With top-left anchors and
// pivot, a negative x shows more of the right side and a positive y more of the bottom. Clamped
// positions therefore run from -200 to 0 in x and from 0 to 400 in y.
class ScrollTest : public UiTest {
public:
    void SetUp() override {
        UiTest::SetUp();
        mView = MakeWidget<HoldableScrollRect>("Scroll", 100.f, 100.f, 200.f, 200.f);
        mContent = MakeRect("Content", 0.f, 0.f, 400.f, 600.f,
                            mView->GetSceneObject().GetComponent<RectTransform>());
        mContent->SetAnchorMin({0.f, 1.f});
        mContent->SetAnchorMax({0.f, 1.f});
        mContent->SetPivot({0.f, 1.f});
        mContent->SetAnchoredPosition({0.f, 0.f});  // top-left corners together
        mView->SetContent(mContent->GetRef<RectTransform>());
    }
    HoldableScrollRect* mView = nullptr;
    RectTransform* mContent = nullptr;
};

TEST_F(ScrollTest, DraggingPansTheContentWithTheFinger) {
    mView->SetMovementType(ScrollRect::MovementType::Unrestricted);
    Drag({200.f, 150.f}, {170.f, 250.f});
    EXPECT_EQ(mContent->GetAnchoredPosition(), Vector2(-30.f, 100.f));
    EXPECT_FALSE(mView->IsDragging());

    // With the horizontal axis off, the -100 in x is dropped and the 50 in y is added to the
    // earlier 100.
    mView->SetHorizontal(false);
    Drag({200.f, 150.f}, {100.f, 200.f});
    EXPECT_EQ(mContent->GetAnchoredPosition(), Vector2(-30.f, 150.f));
}

TEST_F(ScrollTest, ClampedContentCannotBeDraggedPastItsEdges) {
    Drag({200.f, 200.f}, {250.f, 150.f});  // right and down: past the top-left corner
    EXPECT_EQ(mContent->GetAnchoredPosition(), Vector2(0.f, 0.f));
    Drag({200.f, 120.f}, {120.f, 280.f}, 8);  // left and up: into the content
    EXPECT_EQ(mContent->GetAnchoredPosition(), Vector2(-80.f, 160.f));
    // Every drag asks for (-180, 180). From (-80, 160) the first gives (-200, 340), the second
    // stops at (-200, 400) and the third changes nothing.
    for (int i = 0; i < 3; ++i) Drag({290.f, 110.f}, {110.f, 290.f}, 8);
    EXPECT_EQ(mContent->GetAnchoredPosition(), Vector2(-200.f, 400.f))
        << "the content's far corner meets the view's";

    // Content smaller than the view stays where its pivot puts it.
    mContent->SetSizeDelta({100.f, 100.f});
    // The content still stands at (-200, 400) from the drags before, so this also shows that it is
    // brought back.
    Drag({200.f, 200.f}, {250.f, 150.f});
    EXPECT_EQ(mContent->GetAnchoredPosition(), Vector2(0.f, 0.f));
}

TEST_F(ScrollTest, ADerivedViewMayHoldTheContentStill) {
    mView->mHold = true;
    Drag({200.f, 150.f}, {170.f, 250.f});
    EXPECT_EQ(mContent->GetAnchoredPosition(), Vector2(0.f, 0.f));
}

TEST_F(ScrollTest, PanningFollowsTheFingerOnAScaledCanvas) {
    mView->SetMovementType(ScrollRect::MovementType::Unrestricted);
    // At scale 2, 40 screen pixels are 20 units of the content's position. The point first touched
    // must stay under the finger.
    mView->GetSceneObject().GetComponent<RectTransform>()->SetLocalScale({2.f, 2.f});
    const Vector2 start = mContent->LocalPointToScreenPoint({50.f, -50.f});
    Drag(start, start + Vector2{40.f, 0.f});
    EXPECT_EQ(mContent->GetAnchoredPosition(), Vector2(20.f, 0.f));
    EXPECT_EQ(mContent->LocalPointToScreenPoint(Vector2(50.f, -50.f)), start + Vector2(40.f, 0.f));
}

}  // namespace
}  // namespace kelv
