/*
 * Drives a handful of UI components through scripted frames and checks what they leave in device
 * state, the log, the keyboard counter or the scene. Each fixture builds its scene on the shared
 * test canvas, hands back the component under test, and then the test feeds input and steps time
 * in frames of 0.125 s. Expectations are therefore tied to exact frame counts: adding or removing
 * a frame shifts when a delay runs out. Fixture setup finishes its field assignments inside the
 * build batch, before the first frame runs.
 */
#include "WidgetTestSupport.h"
#include "core/EventManager.h"
#include "platform/ui/DeviceScreen.h"
#include "platform/ui/InputField.h"
#include "platform/ui/SystemInfo.h"
#include "platform/ui/Text.h"
#include "platform/ui/TouchScreenKeyboard.h"
#include "widgets/BringToFront.h"
#include "widgets/FieldButtonSpriteContainer.h"
#include "widgets/PinchableScrollView.h"
#include "widgets/PointerMovementHandler.h"
#include "widgets/ScreenRotator.h"
#include "widgets/ShowKeyboardHandler.h"
#include "widgets/TextOverflowTruncator.h"

#include <cmath>
#include <string>
#include <vector>

namespace kelv {
namespace {

// [SECTION] ScreenRotator

// Counts the layout events of the broadcast, and notes in its late pass (before the layout pass
// clears the marks) whether the watched rectangle was marked in that frame.
class LayoutProbe : public Component {
public:
    void OnEvent(EventManager::EventTypeEnum type, const EventManager::EventPayload&) {
        if (type == EventManager::EventTypeEnum::UILayoutMarkedForRebuild) ++mLayoutEvents;
    }
    Ref<RectTransform> mWatched;
    std::vector<bool> mMarked;
    int mLayoutEvents = 0;

protected:
    void Awake() override {
        EventManager::AddOnEvent(EventManager::EventCallback::Bind(this, &LayoutProbe::OnEvent));
    }
    void OnDestroy() override {
        // While the application quits, the subscription is left as it is; otherwise the same
        // object and method pair that was bound in Awake is passed again to take it off.
        if (EventManager::IsApplicationQuitting()) return;
        EventManager::RemoveOnEvent(EventManager::EventCallback::Bind(this, &LayoutProbe::OnEvent));
    }
    void LateUpdate() override {
        const RectTransform* rect = mWatched.Get();
        // One entry is added per frame, so the index in mMarked is the frame number counted from
        // zero. A watched rectangle that is gone or was never set counts as unmarked.
        mMarked.push_back(rect && rect->IsMarkedForLayoutRebuild());
    }
};

class ScreenRotatorTest : public WidgetTest {
public:
    using O = ScreenRotator::ScreenOrientationEnum;
    // The default delay of 0.5 s is four test frames. With withLayoutList false the list stays
    // empty, which lets a test tell placement apart from the layout request that follows it.
    ScreenRotator* Make(O initial, O final, bool withLayoutList, float delay = 0.5f) {
        ScreenRotator* rotator = nullptr;
        mEngine.BuildBatch([&] {
            RectTransform* canvas = MakeRect("ScratchpadCanvas", 0.f, 0.f, 800.f, 600.f);
            mProbe = MakeObject("Probe")->AddComponent<LayoutProbe>();
            mProbe->mWatched = canvas->GetRef<RectTransform>();
            rotator = MakeObject("Rotator")->AddComponent<ScreenRotator>();
            // These fields are filled inside the batch because the tests read the initial
            // orientation straight after Make, before any frame has run.
            rotator->mInitialScreenOrientation = initial;
            rotator->mFinalScreenOrientation = final;
            rotator->mAutorotateToLandscapeLeft = true;
            rotator->mAutorotateToLandscapeRight = true;
            rotator->mFinalPlacementDelaySeconds = delay;
            if (withLayoutList) rotator->mForceLayoutRect = {canvas->GetRef<RectTransform>()};
        });
        return rotator;
    }
    // The order is landscape left, landscape right, portrait, portrait upside down; the expected
    // vectors in the tests depend on it.
    static std::vector<bool> Permissions() {
        return {DeviceScreen::GetAutorotateToLandscapeLeft(), DeviceScreen::GetAutorotateToLandscapeRight(),
                DeviceScreen::GetAutorotateToPortrait(), DeviceScreen::GetAutorotateToPortraitUpsideDown()};
    }
    LayoutProbe* mProbe = nullptr;
};

TEST_F(ScreenRotatorTest, TheInitialOrientationHoldsUntilTheDelayRunsOutThenTheFinalOneAndOneLayoutPass) {
    Make(O::LandscapeLeft, O::AutoRotation, true);
    EXPECT_EQ(DeviceScreen::GetOrientation(), ScreenOrientation::LandscapeLeft);
    // Although both landscape flags were set in Make, only the held orientation is permitted until
    // the final placement.
    EXPECT_EQ(Permissions(), (std::vector<bool>{true, false, false, false}));
    Frame(3);
    EXPECT_EQ(DeviceScreen::GetOrientation(), ScreenOrientation::LandscapeLeft);
    // 4 x 0.125 s is exactly the delay: that frame places.
    Frame();
    EXPECT_EQ(DeviceScreen::GetOrientation(), ScreenOrientation::AutoRotation);
    EXPECT_EQ(Permissions(), (std::vector<bool>{true, true, false, false}));
    Frame(4);
    // Eight frames have run by now. Placement happens in the fourth (index 3), and the mark shows
    // up in the late pass of the fifth (index 4), so the layout request comes one frame after the
    // orientation change. The false at index 5 shows that the mark does not outlive its frame.
    EXPECT_EQ(mProbe->mMarked, (std::vector<bool>{false, false, false, false, true, false, false, false}));
    EXPECT_EQ(mProbe->mLayoutEvents, 1);
}

TEST_F(ScreenRotatorTest, AutoRotationIsRefusedAsTheInitialOrientation) {
    Make(O::AutoRotation, O::LandscapeRight, true);
    EXPECT_TRUE(
        mLog->Contains("ScreenRotator ERROR: AutoRotation is not allowed for InitialScreenOrientation.  "
                       "Portrait will be substitued."));
    EXPECT_EQ(DeviceScreen::GetOrientation(), ScreenOrientation::Portrait);
    // The fallback also decides the permissions: portrait alone is allowed, just as if it had been
    // chosen as the initial orientation.
    EXPECT_EQ(Permissions(), (std::vector<bool>{false, false, true, false}));
    Frame(4);
    EXPECT_EQ(DeviceScreen::GetOrientation(), ScreenOrientation::LandscapeRight);
}

TEST_F(ScreenRotatorTest, AnEmptyLayoutListStillPlacesButQueuesNothing) {
    Make(O::Portrait, O::LandscapeLeft, false);
    // Eight frames make 1 s, twice the delay, so a layout event would have had time to show up.
    Frame(8);
    EXPECT_EQ(DeviceScreen::GetOrientation(), ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(mProbe->mLayoutEvents, 0);
}

TEST_F(ScreenRotatorTest, ADelayOfZeroPlacesInTheFirstUpdateAndNoPermissionMeansPortrait) {
    ScreenRotator* rotator = Make(O::PortraitUpsideDown, O::Portrait, true, 0.f);
    // The flags are cleared after Make but before the first frame, so this relies on the rotator
    // reading them when it places, not when it is built.
    rotator->mAutorotateToLandscapeLeft = false;
    rotator->mAutorotateToLandscapeRight = false;
    EXPECT_EQ(DeviceScreen::GetOrientation(), ScreenOrientation::PortraitUpsideDown);
    Frame();
    EXPECT_EQ(DeviceScreen::GetOrientation(), ScreenOrientation::Portrait);
    EXPECT_EQ(Permissions(), (std::vector<bool>{false, false, true, false}));
    // The extra frames give the delayed layout request time to arrive and would also expose a
    // second one.
    Frame(4);
    EXPECT_EQ(mProbe->mLayoutEvents, 1);
}

// [SECTION] ShowKeyboardHandler

TEST(ShowKeyboardHandlerRule, OnlyAndroidAtApiLevel27Or28NeedsTheForcedKeyboard) {
    struct Case {
        const char* os;
        bool forced;
    };
    // The rows cover both API levels, a lower-case spelling, a newer level, and a system without
    // the Android name. "Custom ROM API-28" has a matching level but still gives false, so the
    // level alone is not enough.
    const Case cases[] = {
        {"Android OS 9 / API-28 (PPR1.180610.011/G960FXXU2CRLI)", true},
        {"android os 8.1.0 / api-27 (OPM1)", true},
        {"Android OS 10 / API-29 (QP1A)", false},
        {"Linux 6.1.0-18-amd64 x86_64", false},
        {"Custom ROM API-28", false},
        {"", false},
    };
    // The system string is streamed into the failure message, since otherwise a failing row could
    // not be told from the others.
    for (const Case& c : cases) EXPECT_EQ(ShowKeyboardHandler::NeedsForcedKeyboard(c.os), c.forced) << c.os;
}

class ShowKeyboardHandlerTest : public WidgetTest {
public:
    ShowKeyboardHandler* Make() {
        ShowKeyboardHandler* handler = nullptr;
        mEngine.BuildBatch([&] {
            mField = MakeWidget<InputField>("UserName", 0.f, 0.f, 300.f, 40.f);
            handler = MakeObject("Keyboard")->AddComponent<ShowKeyboardHandler>();
            // The empty reference comes first on purpose for these tests: the handler has to step
            // over it and still find the real field behind it.
            handler->mInputFields = {Ref<InputField>(), mField->GetRef<InputField>()};
        });
        return handler;
    }
    InputField* mField = nullptr;
};

TEST_F(ShowKeyboardHandlerTest, OnTheTwoAndroidVersionsItOpensTheKeyboardForAnEditedFieldAndOnceMoreLater) {
    // The override goes in before Make so that it already applies when the handler is built and
    // starts.
    SystemInfo::SetOperatingSystemOverride("Android OS 9 / API-28 (PPR1)");
    ShowKeyboardHandler* handler = Make();
    Frame(9);  // past the first second
    EXPECT_TRUE(handler->IsForcingKeyboardToOpen());
    // Forcing is on, but no field is being edited yet, so nothing has been opened.
    EXPECT_EQ(TouchScreenKeyboard::GetOpenCount(), 0u);

    mField->ActivateInputField();
    Frame();
    EXPECT_EQ(TouchScreenKeyboard::GetOpenCount(), 1u);
    // Twelve frames of 0.125 s are exactly 1.5 s and the count is still 1; the second opening
    // comes in the thirteenth frame.
    Frame(12);  // the 1.5 s before it looks again
    EXPECT_EQ(TouchScreenKeyboard::GetOpenCount(), 1u);
    Frame();
    EXPECT_EQ(TouchScreenKeyboard::GetOpenCount(), 2u);
    // Another 2.5 s is longer than the waiting time, so a repeating re-open would raise the count
    // here.
    Frame(20);
    EXPECT_EQ(TouchScreenKeyboard::GetOpenCount(), 2u) << "one re-open only";

    // The user dismisses it while still editing: it is forgotten, then opened again.
    handler->GetTouchScreenKeyboard()->Close();
    // Dismissal takes two frames to work through: the first drops the closed keyboard and leaves
    // the pointer null, the second opens a new one because the field is still active.
    Frame();
    EXPECT_EQ(handler->GetTouchScreenKeyboard(), nullptr);
    Frame();
    EXPECT_EQ(TouchScreenKeyboard::GetOpenCount(), 3u);
    EXPECT_EQ(handler->GetTouchScreenKeyboard()->GetText(), "");
}

TEST_F(ShowKeyboardHandlerTest, ElsewhereItNeverOpensTheKeyboard) {
    ShowKeyboardHandler* handler = Make();
    mField->ActivateInputField();
    // Forty frames are 5 s, well beyond both the first second and the 1.5 s wait used on the
    // forced path.
    Frame(40);
    EXPECT_FALSE(handler->IsForcingKeyboardToOpen());
    EXPECT_EQ(TouchScreenKeyboard::GetOpenCount(), 0u);
}

// [SECTION] PinchableScrollView

class PinchTest : public WidgetTest {
public:
    void SetUp() override {
        // The base setup has to run first: it resets the input state and creates the canvas that
        // MakeRect uses as the default parent.
        WidgetTest::SetUp();
        // Multi-touch is switched off before the view exists, so that finding it on later proves
        // the view enabled it.
        Input::SetMultiTouchEnabled(false);
        mEngine.BuildBatch([&] {
            RectTransform* viewport = MakeRect("ImageScrollView", 0.f, 0.f, 800.f, 600.f);
            viewport->GetSceneObject().AddComponent<Image>();
            mContent = RectTransform::CreateObject("Picture", &viewport->GetTransform());
            mContent->SetSizeDelta({400.f, 300.f});  // centred, pivot in the middle
            mView = viewport->GetSceneObject().AddComponent<PinchableScrollView>();
            mView->SetContent(mContent->GetRef<RectTransform>());
            // With unrestricted movement the scroll view does not pull the content back to its
            // bounds, so position checks see only what pinching or panning did.
            mView->SetMovementType(ScrollRect::MovementType::Unrestricted);
        });
    }
    // Both touches are fed before the single frame, so the view sees them begin together rather
    // than as a one-finger press followed by a second finger.
    void TwoDown(Vector2 a, Vector2 b) {
        Input::FeedTouchBegan(0, a);
        Input::FeedTouchBegan(1, b);
        Frame();
    }
    void TwoMove(Vector2 a, Vector2 b) {
        Input::FeedTouchMoved(0, a);
        Input::FeedTouchMoved(1, b);
        Frame();
    }
    // This is the scale the picture has now, which eases towards the target that GetCurrentZoom
    // returns; the tests compare the two separately.
    float Scale() const { return mContent->GetLocalScale().x; }

    RectTransform* mContent = nullptr;
    PinchableScrollView* mView = nullptr;
};

TEST_F(PinchTest, PinchingToTwiceTheStartDistanceDoublesTheZoomAndTheContentEasesThere) {
    EXPECT_TRUE(Input::IsMultiTouchEnabled());
    TwoDown({300.f, 300.f}, {500.f, 300.f});
    EXPECT_TRUE(mView->IsPinching());
    EXPECT_EQ(mView->GetStartPinchScreenPosition(), Vector2(400.f, 300.f));
    // The fingers go from 200 to 400 apart, so the target zoom is 400 / 200 = 2. Their midpoint
    // stays at (400, 300), the centre of the picture, which is why its anchored position must
    // remain zero.
    TwoMove({200.f, 300.f}, {600.f, 300.f});
    EXPECT_FLOAT_EQ(mView->GetCurrentZoom(), 2.f);
    float previous = Scale();
    EXPECT_GT(previous, 1.f);
    for (int i = 0; i < 30; ++i) {
        Frame();
        EXPECT_FLOAT_EQ(mView->GetCurrentZoom(), 2.f) << "fingers held still keep the zoom";
        // The scale may only grow on its way to 2; a drop would mean that the easing overshot and
        // came back.
        EXPECT_GE(Scale(), previous);
        previous = Scale();
    }
    EXPECT_NEAR(Scale(), 2.f, 0.001f);
    EXPECT_EQ(mContent->GetAnchoredPosition(), Vector2(0.f, 0.f)) << "the pinch moved the picture";
}

TEST_F(PinchTest, TheZoomIsLimitedToItsRange) {
    TwoDown({395.f, 300.f}, {405.f, 300.f});
    // The distance grows from 10 to 600, a ratio of 60, which is cut to 10. The next move leaves
    // 2, a ratio of 0.2, which is raised to 0.25.
    TwoMove({100.f, 300.f}, {700.f, 300.f});
    EXPECT_FLOAT_EQ(mView->GetCurrentZoom(), 10.f);
    TwoMove({399.f, 300.f}, {401.f, 300.f});
    EXPECT_FLOAT_EQ(mView->GetCurrentZoom(), 0.25f);
}

TEST_F(PinchTest, ResetImageDuringAPinchIsOverriddenByTheNextPinchUpdate) {
    TwoDown({300.f, 300.f}, {500.f, 300.f});
    TwoMove({200.f, 300.f}, {600.f, 300.f});
    Frame(3);
    mView->ResetImage();
    EXPECT_FLOAT_EQ(mView->GetCurrentZoom(), 1.f);
    // The fingers are still down and have not moved, yet this frame works out 400 / 200 again from
    // the distance at the start of the pinch, so the reset value of 1 does not last.
    Frame();
    EXPECT_NEAR(mView->GetCurrentZoom(), 2.f, 1e-4f);
}

TEST_F(PinchTest, FingersThatGoDownOnOnePointZoomOnlyOnceTheyAreApart) {
    TwoDown({400.f, 300.f}, {400.f, 300.f});
    TwoMove({400.f, 300.f}, {400.f, 300.f});
    EXPECT_FLOAT_EQ(mView->GetCurrentZoom(), 1.f);
    // A start distance of zero cannot be divided by. The first real distance, 100, serves as the
    // start instead, so 200 in the next move gives a zoom of 2.
    TwoMove({350.f, 300.f}, {450.f, 300.f});
    EXPECT_TRUE(std::isfinite(mView->GetCurrentZoom()));
    TwoMove({300.f, 300.f}, {500.f, 300.f});
    EXPECT_FLOAT_EQ(mView->GetCurrentZoom(), 2.f);
}

TEST_F(PinchTest, PanningWaitsUntilEveryFingerOfAPinchHasLifted) {
    TwoDown({300.f, 300.f}, {500.f, 300.f});
    TwoMove({250.f, 300.f}, {550.f, 300.f});
    // Finger 1 lifts while finger 0 stays down. The pinch is over, but the remaining finger must
    // not turn into a drag, so the two moves below leave the picture where it was.
    Input::FeedTouchEnded(1, {550.f, 300.f});
    Frame(2);
    EXPECT_FALSE(mView->IsPinching());
    EXPECT_TRUE(mView->blockPan);
    MoveTo({150.f, 200.f});
    MoveTo({100.f, 150.f});
    EXPECT_EQ(mContent->GetAnchoredPosition(), Vector2(0.f, 0.f));
    Up({100.f, 150.f});
    // Up already runs one frame; the block is checked after one more.
    Frame();
    EXPECT_FALSE(mView->blockPan);

    Down({400.f, 300.f});
    MoveTo({450.f, 300.f});
    MoveTo({500.f, 250.f});
    Up({500.f, 250.f});
    // A fresh one-finger drag pans again. Only the fact of movement is checked, not its distance.
    EXPECT_NE(mContent->GetAnchoredPosition(), Vector2(0.f, 0.f));
}

TEST_F(PinchTest, TheWheelMultipliesTheZoomAboutThePointerWithinTheRange) {
    Input::FeedMouseMoved({600.f, 450.f});
    Input::FeedScrollWheel(0.1f);
    Frame();
    // A wheel amount of 0.1 multiplies the zoom of 1 by 1.1. The anchor is the pointer at (600,
    // 450), which is (200, 150) from the centre of the picture at (400, 300).
    EXPECT_FLOAT_EQ(mView->GetCurrentZoom(), 1.1f);
    EXPECT_EQ(mView->GetStartPinchScreenPosition(), Vector2(600.f, 450.f));
    EXPECT_EQ(mView->GetStartPinchCenterPosition(), Vector2(200.f, 150.f));
    // A long frame lands on the zoom rather than past it.
    Input::BeginFrame();
    // Frame cannot be used for a step of 0.3 s, so its two calls are made by hand in the same
    // order.
    mEngine.Step(0.3f);
    EXPECT_FLOAT_EQ(Scale(), 1.1f);
    for (int i = 0; i < 10; ++i) {
        Input::FeedScrollWheel(-0.5f);
        Frame();
    }
    // Ten downward turns would take the zoom below its range, so it rests on the lower limit.
    EXPECT_FLOAT_EQ(mView->GetCurrentZoom(), 0.25f);
    mView->ResetImage();
    Frame(40);
    EXPECT_NEAR(Scale(), 1.f, 0.001f);
}

// [SECTION] Small helpers

TEST_F(WidgetTest, BringToFrontMovesItsObjectLastWheneverItIsEnabled) {
    RectTransform* panel = MakeRect("Panel", 0.f, 0.f, 100.f, 100.f);
    RectTransform* badge = MakeRect("Badge", 0.f, 0.f, 10.f, 10.f, panel);
    badge->GetSceneObject().AddComponent<BringToFront>();
    MakeRect("Later", 0.f, 0.f, 10.f, 10.f, panel);
    EXPECT_EQ(badge->GetTransform().GetSiblingIndex(), 0);
    // Switching the object off and on triggers the enable step again. The panel has two children,
    // so last place is index 1.
    badge->GetSceneObject().SetActive(false);
    badge->GetSceneObject().SetActive(true);
    EXPECT_EQ(badge->GetTransform().GetSiblingIndex(), 1);
}

TEST_F(WidgetTest, TheTruncatorMeasuresWhenTheTextOrTheWidthChanges) {
    RectTransform* rect = MakeRect("TeamName", 0.f, 0.f, 20.f, 20.f);
    Text* label = rect->GetSceneObject().AddComponent<Text>("Hello");
    auto* truncator = rect->GetSceneObject().AddComponent<TextOverflowTruncator>();
    Frame();
    // Five characters measure 35, that is 7 each; "Hi" therefore measures 14 further down. The
    // rectangle is 20 wide, so the first text overflows and the second fits.
    EXPECT_FLOAT_EQ(truncator->GetPreferredWidth(), 35.f);
    EXPECT_FLOAT_EQ(truncator->GetActualWidth(), 20.f);
    EXPECT_TRUE(truncator->IsOverflowing());
    label->SetText("Hi");
    Frame();
    EXPECT_EQ(truncator->GetMeasuredText(), "Hi");
    EXPECT_FLOAT_EQ(truncator->GetPreferredWidth(), 14.f);
    // A width change of 0.005 is too small to count, so the stored width stays at 20 until the
    // clear change to 40.
    rect->SetSizeDelta({20.005f, 20.f});
    Frame();
    EXPECT_FLOAT_EQ(truncator->GetActualWidth(), 20.f);
    rect->SetSizeDelta({40.f, 20.f});
    Frame();
    EXPECT_FLOAT_EQ(truncator->GetActualWidth(), 40.f);
    EXPECT_FALSE(truncator->IsOverflowing());
    EXPECT_EQ(label->GetText(), "Hi");
}

TEST_F(WidgetTest, APointerDownOnTheMovementHandlerIsLogged) {
    MakeWidget<PointerMovementHandler>("TouchPad", 0.f, 0.f, 100.f, 100.f);
    Down({50.f, 50.f});
    EXPECT_EQ(mLog->Count("FINGER DOWN"), 1u);
    Up({50.f, 50.f});
    // The release adds no second entry, so the count still stands at the one from the press.
    EXPECT_EQ(mLog->Count("FINGER DOWN"), 1u);
}

}  // namespace
}  // namespace kelv
