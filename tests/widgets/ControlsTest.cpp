/*
 * Exercises small controls through simulated touches: an overlay button, a slider relay, a
 * two-button toggle, a slider used as a switch, and a notice panel. Input reaches a button or
 * slider first, whose persistent listeners pass it to the controller under test, and the
 * controller then raises its own events. The fixtures collect those events in vectors and count
 * click sounds on the audio manager's effects source, so one action can be checked for state,
 * event and sound together. A frame usually has to run after building, because several controllers
 * look up their parts or apply their state in the first update.
 */
#include "WidgetTestSupport.h"
#include "core/AudioManager.h"
#include "core/SoundManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "widgets/ButtonWithHighlightOverlay.h"
#include "widgets/OnOffSliderController.h"
#include "widgets/SliderEventDistributor.h"
#include "widgets/ToggleButtonController.h"
#include "widgets/UserNotificationReadoutController.h"

#include <memory>
#include <string>
#include <vector>

namespace kelv {
namespace {

// One call from the relay, with kind telling which of its two events it came through. The vector
// keeps both kinds in one list, so the order between drags and clicks can be checked too.
struct Relayed {
    std::string kind;
    Slider* slider;
    float min, max, value, normalized;
};

class ControlsTest : public WidgetTest {
public:
    void SetUp() override {
        WidgetTest::SetUp();
        WriteButtonSound03(0.05f);
    }
    // Plays on the sound-effects channel so far (the null device keeps one-shots until pumped).
    size_t ClicksHeard() const {
        // A missing manager or source counts as zero, so this can be called before either exists.
        // The count adds up over a test and is not reset by reading it, so expected values are
        // running totals.
        AudioManager* audio = AudioManager::Instance();
        return audio && audio->GetSoundEffectsAudioSource()
                   ? audio->GetSoundEffectsAudioSource()->GetOneShotCount()
                   : 0;
    }

    // A slider with its relay wired to the slider's two notifications, as a scene binds them.
    Slider* SliderWithRelay(const std::string& name, float x, float y,
                            SliderEventDistributor** relayOut = nullptr) {
        // The relay sits on the slider's own object, where it finds the slider in its first
        // update. Callers therefore need a Frame() before they expect any reports.
        Slider* slider = nullptr;
        mEngine.BuildBatch([&] {
            slider = MakeWidget<Slider>(name, x, y, 400.f, 40.f);
            auto* relay = slider->GetSceneObject().AddComponent<SliderEventDistributor>();
            // The listeners keep a ref and check it on each call, so the slider can outlive its
            // relay without calling into a destroyed component.
            auto ref = relay->GetRef<SliderEventDistributor>();
            slider->OnDragUpdate.AddPersistentListener([ref] {
                if (ref) ref->OnDrag();
            });
            slider->OnPointerClickUpdate.AddPersistentListener([ref] {
                if (ref) ref->OnPointerClick();
            });
            if (relayOut) *relayOut = relay;
        });
        return slider;
    }
    void Listen(SliderEventDistributor& relay) {
        // Both listeners capture the fixture and append to mRelayed. Calling this twice for one
        // relay would record each report twice.
        relay.OnSliderDragUpdate.Add([this](Slider* s, float lo, float hi, float v, float n) {
            mRelayed.push_back({"drag", s, lo, hi, v, n});
        });
        relay.OnSliderPointerClickUpdate.Add([this](Slider* s, float lo, float hi, float v, float n) {
            mRelayed.push_back({"click", s, lo, hi, v, n});
        });
    }

    // A member initialiser runs when the fixture is constructed, so the null device is open before
    // SetUp starts the engine and stays open until after TearDown.
    std::unique_ptr<AudioDevice> mDevice = AudioDevice::OpenNull();
    std::vector<Relayed> mRelayed;
};

// [SECTION] ButtonWithHighlightOverlay

TEST_F(ControlsTest, AHighlightButtonShowsItsOverlaysExactlyWhileHighlighted) {
    ButtonWithHighlightOverlay* button = nullptr;
    SceneObject* glow = nullptr;
    SceneObject* frame = nullptr;
    mEngine.BuildBatch([&] {
        RectTransform* rect = MakeRect("PlayButton", 0.f, 0.f, 100.f, 100.f);
        glow = &MakeRect("Glow", 0.f, 0.f, 100.f, 100.f, rect)->GetSceneObject();
        frame = &MakeRect("Frame", 0.f, 0.f, 100.f, 100.f, rect)->GetSceneObject();
        button = rect->GetSceneObject().AddComponent<ButtonWithHighlightOverlay>();
        // The empty ref stands between two real ones on purpose. The frame after it must still be
        // switched, which shows that an empty entry is skipped and does not end the loop.
        button->mHighlightSceneObjects = {glow->GetRef(), Ref<SceneObject>(), frame->GetRef()};
    });
    // Not applied until the first update.
    EXPECT_TRUE(glow->IsActiveSelf());
    Frame();
    EXPECT_FALSE(glow->IsActiveSelf());
    EXPECT_FALSE(frame->IsActiveSelf());
    // From here no frame is run: once the first update is over, a change of the highlight reaches
    // the overlays at once.
    button->SetHighlighted(true);
    EXPECT_TRUE(button->IsHighlighted());
    EXPECT_TRUE(glow->IsActiveSelf());
    EXPECT_TRUE(frame->IsActiveSelf());
}

// [SECTION] SliderEventDistributor

TEST_F(ControlsTest, TheSliderRelayTellsDragsFromClicksWithTheRangeAndNormalisedValue) {
    SliderEventDistributor* relay = nullptr;
    Slider* slider = SliderWithRelay("Time", 100.f, 100.f, &relay);
    // A range away from 0 to 1 makes the value differ from the normalised one, so a mix-up of the
    // two arguments would be noticed.
    slider->SetMinValue(10.f);
    slider->SetMaxValue(20.f);
    Listen(*relay);
    // Without this update the relay does not know its slider yet and would drop the tap.
    Frame();

    // A click a quarter along: one click, no drag.
    Tap({200.f, 120.f});
    // The track runs from x 100 to 500. The tap at 200 lies (200 - 100) / 400 = 0.25 along it, and
    // 10 + 0.25 * 10 gives the value 12.5.
    ASSERT_EQ(mRelayed.size(), 1u);
    EXPECT_EQ(mRelayed[0].kind, "click");
    EXPECT_EQ(mRelayed[0].slider, slider);
    EXPECT_FLOAT_EQ(mRelayed[0].min, 10.f);
    EXPECT_FLOAT_EQ(mRelayed[0].max, 20.f);
    EXPECT_FLOAT_EQ(mRelayed[0].value, 12.5f);
    EXPECT_FLOAT_EQ(mRelayed[0].normalized, 0.25f);

    // A drag to three quarters: a drag per move, then the lift over the slider is its click.
    mRelayed.clear();
    // Pressing alone reports nothing. The moves to 300 and 400 give 200 / 400 = 0.5 and 300 / 400
    // = 0.75, one report each, and the lift adds the third.
    Down({200.f, 120.f});
    MoveTo({300.f, 120.f});
    MoveTo({400.f, 120.f});
    ASSERT_EQ(mRelayed.size(), 2u);
    EXPECT_EQ(mRelayed[0].kind, "drag");
    EXPECT_FLOAT_EQ(mRelayed[0].normalized, 0.5f);
    EXPECT_EQ(mRelayed[1].kind, "drag");
    EXPECT_FLOAT_EQ(mRelayed[1].normalized, 0.75f);
    Up({400.f, 120.f});
    ASSERT_EQ(mRelayed.size(), 3u);
    EXPECT_EQ(mRelayed[2].kind, "click");

    // Setting from code reaches nobody.
    mRelayed.clear();
    slider->SetValue(11.f);
    Frame();
    EXPECT_TRUE(mRelayed.empty());
}

TEST_F(ControlsTest, TheRelayReportsZeroForAnEmptyRangeAndNothingBeforeItFoundItsSlider) {
    SliderEventDistributor* relay = nullptr;
    Slider* slider = SliderWithRelay("Flat", 100.f, 100.f, &relay);
    Listen(*relay);
    relay->OnDrag();  // before the first update
    EXPECT_TRUE(mRelayed.empty());
    Frame();
    EXPECT_EQ(relay->GetSlider(), slider);
    // With both ends at 5 the plain formula would divide zero by zero. The relay has to report 0
    // here, since a NaN would fail every comparison a listener makes.
    slider->SetMinValue(5.f);
    slider->SetMaxValue(5.f);
    // The handler is called directly, so the report depends on the relay alone and not on how a
    // slider without a range treats a touch.
    relay->OnPointerClick();
    ASSERT_EQ(mRelayed.size(), 1u);
    EXPECT_FLOAT_EQ(mRelayed[0].normalized, 0.f);
}

// [SECTION] ToggleButtonController

class ToggleTest : public ControlsTest {
public:
    // Puts the on button on the left half and the off button on the right, with one icon per
    // state. The toggle and its lists are filled in the same batch, and the event listener is
    // added before the frame, so an event raised in the first update would be recorded.
    void SetUp() override {
        ControlsTest::SetUp();
        mEngine.BuildBatch([&] {
            RectTransform* root = MakeRect("Mute", 0.f, 0.f, 200.f, 100.f);
            mOnButton = MakeWidget<Button>("OnButton", 0.f, 0.f, 100.f, 100.f, root);
            mOffButton = MakeWidget<Button>("OffButton", 100.f, 0.f, 100.f, 100.f, root);
            mOffIcon = &MakeRect("OffIcon", 0.f, 0.f, 10.f, 10.f, root)->GetSceneObject();
            mOnIcon = &MakeRect("OnIcon", 0.f, 0.f, 10.f, 10.f, root)->GetSceneObject();
            mToggle = root->GetSceneObject().AddComponent<ToggleButtonController>();
            mToggle->mOffSceneObjectList = {mOffIcon->GetRef()};
            mToggle->mOnSceneObjectList = {mOnIcon->GetRef()};
            auto ref = mToggle->GetRef<ToggleButtonController>();
            mOnButton->OnClick.AddPersistentListener([ref] {
                if (ref) ref->OnOnButtonPressed();
            });
            mOffButton->OnClick.AddPersistentListener([ref] {
                if (ref) ref->OnOffButtonPressed();
            });
        });
        mToggle->OnToggleUpdate.Add([this](bool on) {
            mEvents_.push_back(on);
            // The objects of the new state are already shown when the event comes.
            EXPECT_EQ(mOnIcon->IsActiveSelf(), on);
            EXPECT_EQ(mOffIcon->IsActiveSelf(), !on);
        });
        Frame();
    }
    ToggleButtonController* mToggle = nullptr;
    Button* mOnButton = nullptr;
    Button* mOffButton = nullptr;
    SceneObject* mOnIcon = nullptr;
    SceneObject* mOffIcon = nullptr;
    std::vector<bool> mEvents_;
};

TEST_F(ToggleTest, PressesChangeTheStateOnlyFromTheOtherStateWithOneEventAndOneClick) {
    struct Step {
        const char* press;  // "on" or "off"
        bool sound;
        bool on;
        size_t events;
        size_t clicks;
    };
    // Events and clicks are running totals. Pressing "on" twice gives one of each, because the
    // second press finds the toggle already on; the same holds for "off". The last step changes
    // the state with sound turned off, so events rise to 3 while clicks stay at 2.
    const Step steps[] = {
        {"on", true, true, 1, 1},   {"on", true, true, 1, 1},  {"off", true, false, 2, 2},
        {"off", true, false, 2, 2}, {"on", false, true, 3, 2},
    };
    EXPECT_FALSE(mOnIcon->IsActiveSelf());
    EXPECT_TRUE(mOffIcon->IsActiveSelf());
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.press) + (s.sound ? " with sound" : " silent"));
        // The sound setting is read at the moment of the press, so it can change from step to step
        // without rebuilding the toggle.
        mToggle->SetPlayAudioWhenHit(s.sound);
        TapOn((std::string(s.press) == "on" ? mOnButton : mOffButton)->GetSceneObject());
        EXPECT_EQ(mToggle->GetOn(), s.on);
        EXPECT_EQ(mOnIcon->IsActiveSelf(), s.on);
        EXPECT_EQ(mOffIcon->IsActiveSelf(), !s.on);
        EXPECT_EQ(mEvents_.size(), s.events);
        EXPECT_EQ(ClicksHeard(), s.clicks);
    }
    EXPECT_EQ(mEvents_, (std::vector<bool>{true, false, true}));
}

TEST_F(ToggleTest, SettingTheStateShowsItsObjectsWithoutEventOrSound) {
    // Sound is turned on first so that the zero clicks below come from SetOn being silent, not
    // from the setting.
    mToggle->SetPlayAudioWhenHit(true);
    mToggle->SetOn(true);
    EXPECT_TRUE(mToggle->GetOn());
    EXPECT_TRUE(mOnIcon->IsActiveSelf());
    EXPECT_FALSE(mOffIcon->IsActiveSelf());
    EXPECT_TRUE(mEvents_.empty());
    EXPECT_EQ(ClicksHeard(), 0u);
}

TEST_F(ToggleTest, SetButtonsInteractableReachesEveryButtonOfTheSubtreeInactiveOnesToo) {
    // The off button is deactivated to show that the search through the subtree includes inactive
    // objects. If it skipped them, a button hidden during the call would come back with the wrong
    // state.
    mOffButton->GetSceneObject().SetActive(false);
    mToggle->SetButtonsInteractable(false);
    EXPECT_FALSE(mOnButton->IsInteractable());
    EXPECT_FALSE(mOffButton->IsInteractable());
    // A button that is not interactable swallows the tap, so the toggle stays off.
    TapOn(mOnButton->GetSceneObject());
    EXPECT_FALSE(mToggle->GetOn());
    mToggle->SetButtonsInteractable(true);
    EXPECT_TRUE(mOffButton->IsInteractable());
}

// [SECTION] OnOffSliderController

class OnOffSliderTest : public ControlsTest {
public:
    // The slider starts with the range -3 to 7, so a later 0 to 1 can only come from the switch.
    // The switch gets the slider and the readout but not the relay, which it has to find by
    // itself.
    void SetUp() override {
        ControlsTest::SetUp();
        mEngine.BuildBatch([&] {
            mSlider = MakeWidget<Slider>("WebUI", 100.f, 100.f, 400.f, 40.f);
            mSlider->SetMinValue(-3.f);
            mSlider->SetMaxValue(7.f);
            mRelay = mSlider->GetSceneObject().AddComponent<SliderEventDistributor>();
            auto relay = mRelay->GetRef<SliderEventDistributor>();
            mSlider->OnDragUpdate.AddPersistentListener([relay] {
                if (relay) relay->OnDrag();
            });
            mSlider->OnPointerClickUpdate.AddPersistentListener([relay] {
                if (relay) relay->OnPointerClick();
            });
            mReadout = MakeRect("Readout", 0.f, 0.f, 100.f, 30.f)->GetSceneObject().AddComponent<Text>();
            mSwitch = MakeRect("Switch", 0.f, 0.f, 10.f, 10.f)
                          ->GetSceneObject()
                          .AddComponent<OnOffSliderController>();
            mSwitch->mSlider = mSlider->GetRef<Slider>();
            mSwitch->mReadout = mReadout->GetRef<Text>();
            mSwitch->mPlayAudioWhenHit = true;
        });
        // Added before the first frame, so an event raised while the switch shows its stored state
        // would land in mValues and fail the test for silence.
        mSwitch->OnValueUpdate.Add([this](bool on) { mValues.push_back(on); });
        Frame();
    }
    Slider* mSlider = nullptr;
    SliderEventDistributor* mRelay = nullptr;
    Text* mReadout = nullptr;
    OnOffSliderController* mSwitch = nullptr;
    std::vector<bool> mValues;
};

TEST_F(OnOffSliderTest, ItTakesTheSliderToAZeroToOneSwitchAndShowsTheStoredStateSilently) {
    EXPECT_FLOAT_EQ(mSlider->GetMinValue(), 0.f);
    EXPECT_FLOAT_EQ(mSlider->GetMaxValue(), 1.f);
    EXPECT_TRUE(mSlider->GetWholeNumbers());
    EXPECT_EQ(mReadout->GetText(), "OFF");
    EXPECT_TRUE(mValues.empty());
}

TEST_F(OnOffSliderTest, TheNormalisedValueFlipsTheSwitchAtOneHalfAndTheSameHalfRaisesNothing) {
    struct Case {
        float normalized;
        bool on;
        size_t events;
    };
    // The sequence builds on itself: 0.49 keeps the switch off, 0.5 turns it on with the first
    // event, and 0.9 and 1.7 stay on the same side and add none. Then 0 turns it off with the
    // second event and -2 changes nothing. Values outside 0 to 1 are simply sorted into the nearer
    // half.
    const Case cases[] = {{0.49f, false, 0}, {0.5f, true, 1}, {0.9f, true, 1},
                          {1.7f, true, 1},   {0.f, false, 2}, {-2.f, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.normalized);
        mSwitch->OnSliderValueUpdate(mSlider, 0.f, 1.f, c.normalized, c.normalized);
        EXPECT_EQ(mSwitch->GetOn(), c.on);
        EXPECT_EQ(mValues.size(), c.events);
        EXPECT_EQ(ClicksHeard(), c.events);
        EXPECT_EQ(mReadout->GetText(), c.on ? "ON" : "OFF");
        // The slider is put at the end that matches the state, so it does not rest between the
        // two.
        EXPECT_FLOAT_EQ(mSlider->GetValue(), c.on ? 1.f : 0.f);
    }
    // Another slider's report is not this switch's.
    Slider* other = MakeWidget<Slider>("Other", 0.f, 0.f, 10.f, 10.f);
    // The switch is off at this point, and 1 would turn it on if the report were accepted. A null
    // slider is refused in the same way as a foreign one.
    mSwitch->OnSliderValueUpdate(other, 0.f, 1.f, 1.f, 1.f);
    mSwitch->OnSliderValueUpdate(nullptr, 0.f, 1.f, 1.f, 1.f);
    EXPECT_FALSE(mSwitch->GetOn());
}

TEST_F(OnOffSliderTest, DraggingTheSliderAcrossTheMiddleSwitchesItOnce) {
    // The middle of the track is x 300. The press at 150 is 0.125, in the off half, while 400 and
    // 480 are 0.75 and 0.95. The lift also sends a click from the on half, which must not raise a
    // second event or sound.
    Down({150.f, 120.f});
    MoveTo({300.f, 120.f});
    MoveTo({400.f, 120.f});
    MoveTo({480.f, 120.f});
    Up({480.f, 120.f});
    EXPECT_EQ(mValues, std::vector<bool>{true});
    EXPECT_EQ(mReadout->GetText(), "ON");
    EXPECT_EQ(ClicksHeard(), 1u);
}

TEST_F(OnOffSliderTest, SettingTheStateRaisesTheEventAndBlankLabelsShowTheirFallbacks) {
    // A label of spaces counts as blank just like an empty one. The fallbacks "Yes" and "Off"
    // differ from the "ON" and "OFF" seen with the default labels.
    mSwitch->mOnLabel = " ";
    mSwitch->mOffLabel = "";
    // Unlike the toggle's SetOn, this one raises the event. It stays silent although SetUp turned
    // the sound on, so the click belongs to the user's input.
    mSwitch->SetOn(true);
    EXPECT_EQ(mValues, std::vector<bool>{true});
    EXPECT_EQ(mReadout->GetText(), "Yes");
    EXPECT_EQ(ClicksHeard(), 0u);
    mSwitch->SetOnOffState(false);
    EXPECT_EQ(mReadout->GetText(), "Off");
    EXPECT_FLOAT_EQ(mSlider->GetValue(), 0.f);
}

TEST_F(OnOffSliderTest, ADestroyedSwitchNoLongerListensToTheRelay) {
    // The relay lives on the slider's object and outlives the switch. The frame lets the
    // destruction finish; a listener left behind would then be called for an object that no longer
    // exists.
    mSwitch->Destroy();
    Frame();
    EXPECT_TRUE(mRelay->OnSliderDragUpdate.IsEmpty());
    EXPECT_TRUE(mRelay->OnSliderPointerClickUpdate.IsEmpty());
}

// [SECTION] UserNotificationReadoutController

TEST_F(ControlsTest, TheNoticeRunsItsActionThenHidesAndWithoutOneStaysShowing) {
    UserNotificationReadoutController* notice = nullptr;
    SceneObject* panel = nullptr;
    Button* action = nullptr;
    Text* readout = nullptr;
    Text* caption = nullptr;
    mEngine.BuildBatch([&] {
        RectTransform* root = MakeRect("Notice", 0.f, 0.f, 800.f, 600.f);
        RectTransform* panelRect = MakeRect("Panel", 0.f, 500.f, 800.f, 100.f, root);
        panel = &panelRect->GetSceneObject();
        readout =
            MakeRect("Readout", 0.f, 0.f, 600.f, 100.f, panelRect)->GetSceneObject().AddComponent<Text>();
        action = MakeWidget<Button>("Action", 650.f, 10.f, 100.f, 80.f, panelRect);
        caption = action->GetSceneObject().AddComponent<Text>();
        // The controller sits on the root and hides the panel below it, so it stays active itself
        // and can show the panel again.
        notice = root->GetSceneObject().AddComponent<UserNotificationReadoutController>();
        notice->mControlsContainer = panel->GetRef();
        notice->mReadoutText = readout->GetRef<Text>();
        notice->mActionButton = action->GetSceneObject().GetRef();
        notice->mActionButtonText = caption->GetRef<Text>();
        auto ref = notice->GetRef<UserNotificationReadoutController>();
        action->OnClick.AddPersistentListener([ref] {
            if (ref) ref->OnActionButtonPressed();
        });
    });
    EXPECT_FALSE(notice->IsShowingControls());

    notice->SetReadoutText("Tap a player to follow");
    notice->ConfigureActionButton(true, " Cancel ", nullptr);
    notice->ShowControls(true);
    EXPECT_EQ(readout->GetText(), "Tap a player to follow");
    // The caption keeps its outer spaces: a text is emptied when it is entirely blank, but not
    // trimmed.
    EXPECT_EQ(caption->GetText(), " Cancel ");
    TapOn(action->GetSceneObject());
    EXPECT_TRUE(notice->IsShowingControls()) << "no callback: nothing happens";

    std::vector<bool> showingDuringCallback;
    // The callback notes whether the panel is still showing. The recorded true proves that the
    // action runs first and the hiding follows, so an action may still read the notice.
    notice->SetActionButtonPressedCallback(
        [&] { showingDuringCallback.push_back(notice->IsShowingControls()); });
    TapOn(action->GetSceneObject());
    EXPECT_EQ(showingDuringCallback, std::vector<bool>{true});
    EXPECT_FALSE(notice->IsShowingControls());

    notice->ConfigureActionButton(false, "", nullptr);
    // The panel is already hidden here, so the button's own flag is checked; asking about the
    // whole parent chain would give false in either case.
    EXPECT_FALSE(action->GetSceneObject().IsActiveSelf());
    notice->SetReadoutText("\t");
    EXPECT_EQ(readout->GetText(), "");
}

}  // namespace
}  // namespace kelv
