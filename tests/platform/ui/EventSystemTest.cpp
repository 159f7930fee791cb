/*
 * Feeds touches into a small scene and checks which objects hear about them, in what order, and
 * which object ends up selected. Recorder components append to one shared list, so a test can
 * compare the exact sequence of events across several objects, while buttons simply count their
 * clicks. Most tests place overlapping or nested rectangles, tap or drag at chosen points, and
 * compare the result. Touches fed directly into Input are followed by a Frame before the result is
 * checked.
 */
#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/InputBlocker.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"

#include <stdexcept>
#include <vector>

namespace kelv {
namespace {

// Shared by all recorders, so that the order between different objects is kept. It outlives a
// single test and has to be cleared before the next one.
std::vector<std::string> gHeard;

// Writes every pointer event it gets into gHeard as "<object>.<event>".
class PointerRecorder : public Component,
                        public PointerDownHandler,
                        public PointerUpHandler,
                        public PointerClickHandler {
public:
    void OnPointerDown(const PointerEventData&) override { Note("Down"); }
    void OnPointerUp(const PointerEventData&) override { Note("Up"); }
    void OnPointerClick(const PointerEventData&) override { Note("Click"); }
    void Note(const char* what) { gHeard.push_back(GetName() + "." + what); }
};

// Notes drag events in the shared list and keeps the delta of the latest move only, which is
// enough to check the size of one step.
class DragRecorder : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    void OnBeginDrag(const PointerEventData&) override { gHeard.push_back(GetName() + ".BeginDrag"); }
    void OnDrag(const PointerEventData& e) override {
        gHeard.push_back(GetName() + ".Drag");
        mLastDelta = e.delta;
    }
    void OnEndDrag(const PointerEventData&) override { gHeard.push_back(GetName() + ".EndDrag"); }
    Vector2 mLastDelta{0.f};
};

class EventSystemTest : public UiTest {
public:
    void SetUp() override {
        // The base class must be called explicitly, since this override takes its place.
        UiTest::SetUp();
        gHeard.clear();
    }
    // The listener holds a reference to the counter, so the counter must live as long as the
    // button can still be clicked. Two buttons may share one counter.
    Button* CountedButton(const std::string& name, float x, float y, int& clicks,
                          RectTransform* parent = nullptr) {
        auto* button = MakeWidget<Button>(name, x, y, 100.f, 100.f, parent);
        button->OnClick.AddListener([&clicks] { ++clicks; });
        return button;
    }
    using Heard = std::vector<std::string>;
};

TEST_F(EventSystemTest, APressGoesToTheTopMostGraphicBySiblingOrder) {
    MakeWidget<PointerRecorder>("Back", 0.f, 0.f, 200.f, 200.f);
    // Back covers 0 to 200 and Front 50 to 250 on both axes, so the point (100, 100) lies in both
    // and (10, 10) in Back alone. Front was made later and therefore lies on top.
    auto* front = MakeWidget<PointerRecorder>("Front", 50.f, 50.f, 200.f, 200.f);
    Tap({100.f, 100.f});
    EXPECT_EQ(gHeard, (Heard{"Front.Down", "Front.Up", "Front.Click"}));

    gHeard.clear();
    // The first sibling is drawn first and so lies beneath the others; the same tap now reaches
    // Back.
    front->GetTransform().SetAsFirstSibling();
    Tap({100.f, 100.f});
    EXPECT_EQ(gHeard, (Heard{"Back.Down", "Back.Up", "Back.Click"}));
    EXPECT_EQ(EventSystem::RaycastAll({100.f, 100.f}).size(), 2u);
    EXPECT_EQ(EventSystem::RaycastTopmost({10.f, 10.f})->GetName(), "Back");
    EXPECT_EQ(EventSystem::RaycastTopmost({700.f, 500.f}), nullptr);
}

TEST_F(EventSystemTest, CanvasesDrawBySortOrderThenCreation) {
    MakeWidget<PointerRecorder>("OnFirstCanvas", 0.f, 0.f, 100.f, 100.f);
    RectTransform* second = RectTransform::CreateObject("SecondCanvas");
    auto* secondCanvas = second->GetSceneObject().AddComponent<Canvas>();
    MakeWidget<PointerRecorder>("OnSecondCanvas", 0.f, 0.f, 100.f, 100.f, second);
    EXPECT_EQ(EventSystem::RaycastTopmost({50.f, 50.f})->GetName(), "OnSecondCanvas");
    // With equal sort orders the canvas made later is on top. A lower order outweighs that and
    // puts it beneath.
    secondCanvas->SetSortOrder(-1);
    EXPECT_EQ(EventSystem::RaycastTopmost({50.f, 50.f})->GetName(), "OnFirstCanvas");
}

TEST_F(EventSystemTest, WhatIsHiddenOrNotATargetTakesNoPress) {
    // The four objects that follow cover exactly this one, and each is put out of play in a
    // different way. The tap arrives here only if none of them takes it.
    MakeWidget<PointerRecorder>("Below", 0.f, 0.f, 100.f, 100.f);
    auto* inactive = MakeWidget<PointerRecorder>("Inactive", 0.f, 0.f, 100.f, 100.f);
    auto* disabled = MakeWidget<PointerRecorder>("Disabled", 0.f, 0.f, 100.f, 100.f);
    auto* label = MakeWidget<Text>("Label", 0.f, 0.f, 100.f, 100.f);
    auto* destroyed = MakeWidget<PointerRecorder>("Destroyed", 0.f, 0.f, 100.f, 100.f);
    inactive->GetSceneObject().SetActive(false);
    disabled->GetSceneObject().GetComponent<Image>()->SetEnabled(false);
    label->SetRaycastTarget(false);
    // The label's object carries an Image as well as the Text, and either of them could catch the
    // press, so both must stop being targets.
    label->GetSceneObject().GetComponent<Image>()->SetRaycastTarget(false);
    destroyed->GetSceneObject().Destroy();
    Tap({50.f, 50.f});
    EXPECT_EQ(gHeard, (Heard{"Below.Down", "Below.Up", "Below.Click"}));
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandlerAbove) {
    auto* button = MakeWidget<PointerRecorder>("Button", 0.f, 0.f, 200.f, 100.f);
    // The label covers the tapped point but has no pointer handler, so the events have to climb to
    // its parent.
    MakeRect("Label", 10.f, 10.f, 50.f, 20.f, button->GetSceneObject().GetComponent<RectTransform>())
        ->GetSceneObject()
        .AddComponent<Text>("OK");
    Tap({20.f, 20.f});
    EXPECT_EQ(gHeard, (Heard{"Button.Down", "Button.Up", "Button.Click"}));
}

TEST_F(EventSystemTest, AClickNeedsTheLiftOverThePressedObject) {
    int clicks = 0;
    CountedButton("Ok", 0.f, 0.f, clicks);
    Down({50.f, 50.f});
    // The finger is lifted at a different place from the press, without a move in between.
    Up({300.f, 300.f});
    EXPECT_EQ(clicks, 0);
    Down({50.f, 50.f});
    MoveTo({300.f, 300.f});
    Up({60.f, 60.f});  // back over it: still a click, nobody took the drag
    EXPECT_EQ(clicks, 1);

    // A cancelled touch never clicks.
    Down({50.f, 50.f});
    // The cancel ends the press at the point where it began, where an ordinary lift would have
    // clicked.
    Input::FeedTouchCanceled(0);
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ADragTakenByAScrollViewCancelsTheButtonsClick) {
    RectTransform* view = MakeRect("View", 0.f, 0.f, 400.f, 400.f);
    view->GetSceneObject().AddComponent<Image>();
    auto* recorder = view->GetSceneObject().AddComponent<DragRecorder>();
    auto* row = MakeWidget<PointerRecorder>("Row", 0.f, 300.f, 400.f, 100.f, view);
    (void)row;
    // The drag covers -100 in y in four steps, which gives four Drag events of -25 each. The press
    // lands on the row, but the view above it in the hierarchy handles drags. The row gets its Up
    // as soon as the drag begins, before the first Drag, and never a Click.
    Drag({100.f, 350.f}, {100.f, 250.f});
    EXPECT_EQ(gHeard, (Heard{"Row.Down", "View.BeginDrag", "Row.Up", "View.Drag", "View.Drag", "View.Drag",
                             "View.Drag", "View.EndDrag"}));
    EXPECT_EQ(recorder->mLastDelta, Vector2(0.f, -25.f));

    // Moving less than the drag threshold is still a click.
    gHeard.clear();
    // A single step of 9 units stays below the threshold, so no drag begins and the row keeps its
    // click.
    Drag({100.f, 350.f}, {100.f, 341.f}, 1);
    EXPECT_EQ(gHeard, (Heard{"Row.Down", "Row.Up", "Row.Click"}));
}

TEST_F(EventSystemTest, ABlockerTakesPressesMeantForWhatLiesBeneath) {
    int below = 0, above = 0;
    CountedButton("Below", 0.f, 0.f, below);
    RectTransform* blocker = MakeRect("Blocker", 0.f, 0.f, 1.f, 1.f);  // its rectangle does not matter
    blocker->GetSceneObject().AddComponent<InputBlocker>();
    // Made after the blocker and therefore above it, so it can still be pressed while the button
    // beneath cannot.
    CountedButton("Dialog", 300.f, 300.f, above);
    Tap({50.f, 50.f});
    Tap({350.f, 350.f});
    EXPECT_EQ(below, 0);
    EXPECT_EQ(above, 1);
    blocker->GetSceneObject().SetActive(false);
    Tap({50.f, 50.f});
    EXPECT_EQ(below, 1);
}

TEST_F(EventSystemTest, AMaskedChildIsPressableOnlyInsideTheMask) {
    RectTransform* viewport = MakeRect("Viewport", 0.f, 0.f, 200.f, 200.f);
    viewport->GetSceneObject().AddComponent<RectMask>();
    // The row reaches from y = 150 to 250 and the mask ends at 200. A tap at 225 is inside the row
    // but cut off, while one at 175 is in the visible half.
    MakeWidget<PointerRecorder>("Row", 0.f, 150.f, 200.f, 100.f, viewport);  // half outside
    Tap({100.f, 225.f});
    EXPECT_TRUE(gHeard.empty());
    Tap({100.f, 175.f});
    EXPECT_EQ(gHeard, (Heard{"Row.Down", "Row.Up", "Row.Click"}));
}

TEST_F(EventSystemTest, TwoFingersPressTwoButtons) {
    int left = 0, right = 0;
    CountedButton("Left", 0.f, 0.f, left);
    CountedButton("Right", 400.f, 0.f, right);
    Input::FeedTouchBegan(0, {50.f, 50.f});
    Input::FeedTouchBegan(1, {450.f, 50.f});
    Frame();
    // The second finger lifts first. Only its own button may click, and the first finger's press
    // must survive until its own lift.
    Input::FeedTouchEnded(1, {450.f, 50.f});
    Frame();
    EXPECT_EQ(right, 1);
    EXPECT_EQ(left, 0);
    Up({50.f, 50.f}, 0);
    EXPECT_EQ(left, 1);
}

TEST_F(EventSystemTest, AnEngineStepWithoutNewInputPressesNothingTwice) {
    MakeWidget<PointerRecorder>("Once", 0.f, 0.f, 100.f, 100.f);
    Input::FeedTouchBegan(0, {50.f, 50.f});
    Frame();
    // A step with no new input, while the finger is still down. Neither this one nor the one after
    // the lift may repeat an event.
    mEngine.Step(0.125f);
    Input::FeedTouchEnded(0, {50.f, 50.f});
    Frame();
    mEngine.Step(0.125f);
    EXPECT_EQ(gHeard, (Heard{"Once.Down", "Once.Up", "Once.Click"}));
}

TEST_F(EventSystemTest, APressSelectsAnInteractableWidgetAndClearsOtherwise) {
    int clicks = 0;
    auto* ok = CountedButton("Ok", 0.f, 0.f, clicks);
    auto* off = CountedButton("Off", 200.f, 0.f, clicks);
    off->SetInteractable(false);
    MakeWidget<Image>("Picture", 400.f, 0.f, 100.f, 100.f);

    EXPECT_EQ(EventSystem::Current(), mEvents);
    EXPECT_EQ(mEvents->GetCurrentSelectedObject(), nullptr);
    Down({50.f, 50.f});
    EXPECT_EQ(mEvents->GetCurrentSelectedObject(), &ok->GetSceneObject());
    Up({50.f, 50.f});
    EXPECT_TRUE(ok->IsSelected()) << "the selection stays after the lift";
    // Pressing a button that is not interactable clears the selection and adds no click, although
    // both buttons share the counter.
    Tap({250.f, 50.f});
    EXPECT_EQ(mEvents->GetCurrentSelectedObject(), nullptr);
    EXPECT_EQ(clicks, 1);
    // The selection is set again before each of the next checks, because otherwise it would
    // already be empty and they would prove nothing.
    ok->Select();
    Tap({450.f, 50.f});
    EXPECT_EQ(mEvents->GetCurrentSelectedObject(), nullptr);
    ok->Select();
    Tap({700.f, 500.f});
    EXPECT_EQ(mEvents->GetCurrentSelectedObject(), nullptr);

    ok->Select();
    // Making the selected widget not interactable, or hiding its object as below, drops the
    // selection at once, without waiting for a frame.
    ok->SetInteractable(false);
    EXPECT_EQ(mEvents->GetCurrentSelectedObject(), nullptr);
    ok->SetInteractable(true);
    ok->Select();
    ok->GetSceneObject().SetActive(false);
    EXPECT_EQ(mEvents->GetCurrentSelectedObject(), nullptr);
}

TEST_F(EventSystemTest, AHandlerThatThrowsIsLoggedAndTheFrameGoesOn) {
    int clicks = 0;
    auto* button = CountedButton("Ok", 0.f, 0.f, clicks);
    // Placed between two counting listeners, so a count of 2 shows that the one after the
    // exception still ran.
    button->OnClick.AddListener([] { throw std::runtime_error("broken handler"); });
    button->OnClick.AddListener([&clicks] { ++clicks; });
    Tap({50.f, 50.f});
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(mLog->Contains("broken handler"));
}

TEST_F(EventSystemTest, AHandlerMayDestroyOrHideWhatWasPressed) {
    int clicks = 0;
    auto* button = CountedButton("Close", 0.f, 0.f, clicks);
    // Fetched before the tap, so the listeners do not have to go through the button while it is
    // being taken down.
    SceneObject* dialog = &button->GetSceneObject();
    button->OnClick.AddListener([dialog] { dialog->SetActive(false); });
    button->OnClick.AddListener([dialog] { dialog->Destroy(); });
    auto* eventsObject = &mEvents->GetSceneObject();
    // The event system switches itself off in the middle of delivering the click. Listeners run in
    // the order they were added, so by now the button has been hidden and destroyed too.
    button->OnClick.AddListener([eventsObject] { eventsObject->SetActive(false); });
    Tap({50.f, 50.f});
    // One more frame after the click, to show that nothing still relies on the destroyed button.
    Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(EventSystem::Current(), nullptr);
    eventsObject->SetActive(true);
    EXPECT_EQ(EventSystem::Current(), mEvents);
    // The event system works again, but the button is gone, so the count stays at 1.
    Tap({50.f, 50.f});
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace kelv
