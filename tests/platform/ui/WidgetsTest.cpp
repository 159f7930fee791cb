/*
 * Drives the interactive widgets both from code and with simulated touches, and checks their
 * values, their visuals and the events they raise. The usual pattern is to attach a listener that
 * records its calls, act, and compare the record, so a missing call and an extra one both fail.
 * Calls from code take effect at once, while touches, keys and text are fed and take effect in the
 * next frame. The input field and the drop-down need child objects and have fixtures of their own,
 * which build on the shared canvas.
 */
#include "UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace kelv {
namespace {

using WidgetsTest = UiTest;

// ---------------------------------------------------------------------------------------------
// Button

TEST_F(WidgetsTest, RemoveAllListenersKeepsTheScenesOwnHandlers) {
    auto* button = MakeWidget<Button>("Ok", 0.f, 0.f, 100.f, 100.f);
    std::string calls;
    // The two kinds are registered in mixed order, S, 1, 2, T, so the expected ST12 shows that the
    // kind decides before the order of adding does.
    const auto scene = button->OnClick.AddPersistentListener([&] { calls += "S"; });
    const auto first = button->OnClick.AddListener([&] { calls += "1"; });
    button->OnClick.AddListener([&] { calls += "2"; });
    button->OnClick.AddPersistentListener([&] { calls += "T"; });
    button->Press();
    EXPECT_EQ(calls, "ST12") << "scene-bound handlers first, each kind in order";

    EXPECT_FALSE(button->OnClick.RemoveListener(scene)) << "a scene-bound handler is not a runtime one";
    EXPECT_TRUE(button->OnClick.RemoveListener(first));
    calls.clear();
    button->Press();
    EXPECT_EQ(calls, "ST2");

    button->OnClick.RemoveAllListeners();
    // Added after the clearing, to show that the event still accepts runtime listeners. The tap
    // then goes through the event system instead of calling Press directly.
    button->OnClick.AddListener([&] { calls += "R"; });
    calls.clear();
    Tap({50.f, 50.f});
    EXPECT_EQ(calls, "STR");
    EXPECT_EQ(button->OnClick.GetPersistentEventCount(), 2u);
    EXPECT_EQ(button->OnClick.GetRuntimeListenerCount(), 1u);
}

TEST_F(WidgetsTest, AListenerAddedOrRemovedDuringAClickTakesEffectAsDocumented) {
    auto* button = MakeWidget<Button>("Ok", 0.f, 0.f, 100.f, 100.f);
    std::string calls;
    // Declared before the first listener, which captures it by reference and so sees the handle
    // that is assigned further down.
    UiEvent<>::Handle second = 0;
    button->OnClick.AddListener([&] {
        calls += "1";
        // The event is changed while it is calling its listeners, so it must cope with a list that
        // shrinks and grows under it.
        button->OnClick.RemoveListener(second);
        button->OnClick.AddListener([&] { calls += "N"; });
    });
    second = button->OnClick.AddListener([&] { calls += "2"; });
    button->Press();
    EXPECT_EQ(calls, "1") << "removed before it was reached; the new one waits for the next click";
    calls.clear();
    // This also drops the listener that the first click added; otherwise an N would follow the x.
    button->OnClick.RemoveAllListeners();
    button->OnClick.AddListener([&] { calls += "x"; });
    button->Press();
    EXPECT_EQ(calls, "x");
}

TEST_F(WidgetsTest, AButtonThatIsNotInteractableDoesNothing) {
    auto* button = MakeWidget<Button>("Ok", 0.f, 0.f, 100.f, 100.f);
    int clicks = 0;
    button->OnClick.AddListener([&] { ++clicks; });
    // Both ways in are tried, the tap and the direct call, and neither may count.
    button->SetInteractable(false);
    Tap({50.f, 50.f});
    button->Press();
    EXPECT_EQ(clicks, 0);
    button->SetInteractable(true);
    Tap({50.f, 50.f});
    EXPECT_EQ(clicks, 1);
}

// ---------------------------------------------------------------------------------------------
// Toggle

TEST_F(WidgetsTest, ATogglesEventFollowsChangesByTheUserAndBySetIsOnOnly) {
    auto* toggle = MakeWidget<Toggle>("Remember", 0.f, 0.f, 100.f, 100.f);
    auto* check = MakeWidget<Image>("Check", 0.f, 0.f, 10.f, 10.f,
                                    toggle->GetSceneObject().GetComponent<RectTransform>());
    // Attaching the graphic must apply the current state at once: the toggle is off, so the check
    // mark is disabled without any change of value.
    toggle->SetGraphic(check->GetRef<Graphic>());
    EXPECT_FALSE(check->IsEnabled());
    std::vector<bool> heard;
    toggle->OnValueChanged.AddListener([&](bool on) { heard.push_back(on); });

    // The listener hears nothing, but the check mark has to follow all the same.
    toggle->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggle->GetIsOn());
    EXPECT_TRUE(check->IsEnabled());
    toggle->SetIsOn(true);  // no change
    EXPECT_TRUE(heard.empty());
    // The toggle is on by now, so the tap switches it off. The point lies outside the 10 x 10
    // check mark and hits the toggle's own image.
    Tap({50.f, 50.f});
    EXPECT_EQ(heard, std::vector<bool>{false});
    EXPECT_FALSE(check->IsEnabled());
    toggle->SetIsOn(true);
    EXPECT_EQ(heard, (std::vector<bool>{false, true}));
}

// ---------------------------------------------------------------------------------------------
// Slider

TEST_F(WidgetsTest, ASliderValueStaysInItsRange) {
    auto* slider = MakeWidget<Slider>("Slider", 0.f, 0.f, 200.f, 20.f);
    struct Case {
        float min, max;
        bool whole;
        float set, value, normalized;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The normalized value is (value - min) / (max - min), so 2.5 rounds to 2 and gives 0.2. With
    // min equal to max that would divide by zero, and 0 is expected instead.
    const Case cases[] = {
        {0.f, 1.f, false, 0.25f, 0.25f, 0.25f}, {0.f, 1.f, false, 7.f, 1.f, 1.f},
        {0.f, 1.f, false, -3.f, 0.f, 0.f},      {0.f, 10.f, true, 2.5f, 2.f, 0.2f},  // halves to even
        {0.f, 10.f, true, 3.5f, 4.f, 0.4f},     {5.f, 5.f, false, 9.f, 5.f, 0.f},    // empty range
        {0.f, 1.f, false, nan, 1.f, 1.f},                                            // keeps the last value
    };
    // The rows share one slider, so their order matters. The last row begins with the value 5 from
    // the row before; its maximum of 1 pulls that down to 1, and the NaN leaves it there.
    for (const Case& c : cases) {
        slider->SetMinValue(c.min);
        slider->SetMaxValue(c.max);
        slider->SetWholeNumbers(c.whole);
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value) << c.set;
        EXPECT_FLOAT_EQ(slider->GetNormalizedValue(), c.normalized) << c.set;
    }
    slider->SetValue(0.5f);
    slider->SetMaxValue(0.25f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f) << "a narrower range pulls the value in";
}

TEST_F(WidgetsTest, ASliderTellsDragsAndClicksApartAndIsSilentToCode) {
    // The slider spans x 100 to 300, so a press at x stands for (x - 100) / 200, limited to the
    // range 0 to 1.
    auto* slider = MakeWidget<Slider>("Slider", 100.f, 100.f, 200.f, 20.f);
    // The fill starts with no size; the slider shows its value by moving the fill's right anchor.
    // It has no image, so presses still land on the slider.
    RectTransform* fill =
        MakeRect("Fill", 0.f, 0.f, 0.f, 0.f, slider->GetSceneObject().GetComponent<RectTransform>());
    slider->SetFillRect(fill->GetRef<RectTransform>());
    int drags = 0, clicks = 0;
    slider->OnDragUpdate.AddListener([&] { ++drags; });
    slider->OnPointerClickUpdate.AddListener([&] { ++clicks; });

    // Both setters change the value and the fill, yet neither may count as a drag or a click.
    slider->SetValue(0.9f);
    slider->SetNormalizedValue(0.1f);
    EXPECT_EQ(drags + clicks, 0);
    EXPECT_FLOAT_EQ(fill->GetAnchorMax().x, 0.1f);

    Tap({150.f, 110.f});  // a quarter of the way along
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(drags, 0);

    // The press starts at 0.25 and the two moves give 0.75 and 1, the second held at the end of
    // the range. Each move counts as one drag update.
    Down({150.f, 110.f});
    MoveTo({250.f, 110.f});
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.75f);
    MoveTo({900.f, 110.f});
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.f);
    EXPECT_FLOAT_EQ(fill->GetAnchorMax().x, 1.f);
    // The finger is far outside the slider when it lifts, so the click count stays at the 1 from
    // the earlier tap.
    Up({900.f, 110.f});
    EXPECT_EQ(drags, 2);
    EXPECT_EQ(clicks, 1) << "lifted away from the slider";

    // The drag would set a value of 0.5 if it were accepted.
    slider->SetInteractable(false);
    Drag({150.f, 110.f}, {200.f, 110.f});
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.f);
    EXPECT_EQ(drags, 2);
}

// ---------------------------------------------------------------------------------------------
// Input field

class InputFieldTest : public UiTest {
public:
    // The label and the placeholder are children of the field that carry text but no image. The
    // base SetUp has to run first, as it creates the canvas they are placed on.
    void SetUp() override {
        UiTest::SetUp();
        mField = MakeWidget<InputField>("Password", 0.f, 0.f, 300.f, 40.f);
        RectTransform* own = mField->GetSceneObject().GetComponent<RectTransform>();
        mLabel = MakeRect("Text", 0.f, 0.f, 300.f, 40.f, own)->GetSceneObject().AddComponent<Text>();
        mPlaceholder = MakeRect("Placeholder", 0.f, 0.f, 300.f, 40.f, own)
                           ->GetSceneObject()
                           .AddComponent<Text>("Password");
        mField->SetTextComponent(mLabel->GetRef<Text>());
        mField->SetPlaceholder(mPlaceholder->GetRef<Graphic>());
    }
    // Text reaches the field when the frame runs, so the result can be checked as soon as this
    // returns.
    void Type(const std::string& text) {
        Input::FeedText(text);
        Frame();
    }
    InputField* mField = nullptr;
    Text* mLabel = nullptr;
    Text* mPlaceholder = nullptr;
};

TEST_F(InputFieldTest, APasswordNeverReachesTheLabel) {
    mField->SetContentType(InputField::ContentType::Password);
    mField->SetText("p\xC3\xA4ss");  // four characters, five bytes
    // The mask has one star per character, not per byte.
    EXPECT_EQ(mLabel->GetText(), "****");
    EXPECT_FALSE(mPlaceholder->IsEnabled());
    mField->SetContentType(InputField::ContentType::Standard);
    // Switching the type back shows the real text again, so the mask must affect the label and not
    // the stored text.
    EXPECT_EQ(mLabel->GetText(), "p\xC3\xA4ss");
    mField->SetText("");
    EXPECT_TRUE(mPlaceholder->IsEnabled());
}

TEST_F(InputFieldTest, TypingGoesToTheFieldOnlyWhileItIsEdited) {
    // Text typed while nothing is edited is dropped, not kept for later: after the tap the field
    // holds nothing but what is typed from then on.
    Type("lost");
    EXPECT_EQ(mField->GetText(), "");
    Tap({10.f, 10.f});
    EXPECT_TRUE(mField->IsBeingEdited());
    Type("k\xC3\xA4");
    Input::FeedKey(InputKey::Backspace);
    Frame();
    EXPECT_EQ(mField->GetText(), "k") << "a backspace removes the whole character";
    Type("ey");
    Input::FeedKey(InputKey::Return);
    // Return and the exclamation mark arrive in the same frame. Return ends the editing, so the
    // text after it must not be added.
    Input::FeedText("!");
    Frame();
    EXPECT_EQ(mField->GetText(), "key");
    EXPECT_FALSE(mField->IsBeingEdited());
    EXPECT_EQ(mLabel->GetText(), "key");

    Tap({10.f, 10.f});
    EXPECT_TRUE(mField->IsBeingEdited());
    Tap({500.f, 500.f});
    EXPECT_FALSE(mField->IsBeingEdited()) << "a press elsewhere ends the editing";
    // Editing can also be started from code, without a tap, and it selects the field as well.
    mField->ActivateInputField();
    EXPECT_TRUE(mField->IsSelected());
    // Deactivating the object ends the editing, and activating it again must not resume it.
    mField->GetSceneObject().SetActive(false);
    mField->GetSceneObject().SetActive(true);
    EXPECT_FALSE(mField->IsBeingEdited());
}

// ---------------------------------------------------------------------------------------------
// Drop-down

class DropdownTest : public UiTest {
public:
    // The drop-down covers y 500 to 530, which leaves room below it for the list. Changes of value
    // are collected in mHeard for the tests to compare.
    void SetUp() override {
        UiTest::SetUp();
        mDropdown = MakeWidget<Dropdown>("Teams", 100.f, 500.f, 200.f, 30.f);
        RectTransform* own = mDropdown->GetSceneObject().GetComponent<RectTransform>();
        mCaption = MakeRect("Label", 0.f, 0.f, 200.f, 30.f, own)->GetSceneObject().AddComponent<Text>();
        mDropdown->SetCaptionText(mCaption->GetRef<Text>());
        mDropdown->OnValueChanged.AddListener([this](int v) { mHeard.push_back(v); });
    }
    Dropdown* mDropdown = nullptr;
    Text* mCaption = nullptr;
    std::vector<int> mHeard;
};

TEST_F(DropdownTest, TheValueIsMinusOneOrAnOptionsIndex) {
    EXPECT_EQ(mDropdown->GetValue(), -1);
    mDropdown->SetValue(2);
    EXPECT_EQ(mDropdown->GetValue(), -1) << "no options: no choice";
    EXPECT_TRUE(mHeard.empty());

    mDropdown->AddOptions({"Lions", "Tigers", "Bears"});
    // Adding options chooses none of them, so the caption stays empty and the value stays -1.
    EXPECT_EQ(mCaption->GetText(), "");
    struct Case {
        int set, value;
    };
    // Values are limited to -1 and the last index: with three options 7 becomes 2 and -5 becomes
    // -1. Each step here changes the value, so each is heard once.
    for (const Case c : {Case{1, 1}, Case{7, 2}, Case{-5, -1}, Case{0, 0}}) {
        mDropdown->SetValue(c.set);
        EXPECT_EQ(mDropdown->GetValue(), c.value) << c.set;
    }
    EXPECT_EQ(mHeard, (std::vector<int>{1, 2, -1, 0}));
    EXPECT_EQ(mCaption->GetText(), "Lions");

    // The value is 0 already, so this raises no event; the next line changes it silently. The
    // count therefore stays at four.
    mDropdown->SetValue(0);
    mDropdown->SetValueWithoutNotify(2);
    EXPECT_EQ(mHeard.size(), 4u);
    EXPECT_EQ(mCaption->GetText(), "Bears");

    mCaption->SetText("Bea...");  // the app may shorten the caption itself
    // Clearing must rewrite the caption even though its text no longer matches an option, and it
    // tells no listener.
    mDropdown->ClearOptions();
    EXPECT_EQ(mDropdown->GetValue(), -1);
    EXPECT_EQ(mCaption->GetText(), "");
    EXPECT_EQ(mHeard.size(), 4u);
}

TEST_F(DropdownTest, ChoosingFromTheOpenListSetsTheValueAndCloses) {
    mDropdown->AddOptions({"Lions", "Tigers"});
    Tap({150.f, 515.f});
    // Asserted, not just expected: the lines below index into the rows and would be invalid with a
    // closed list.
    ASSERT_TRUE(mDropdown->IsExpanded());
    const std::vector<SceneObject*> rows = mDropdown->GetItemObjects();
    ASSERT_EQ(rows.size(), 2u);
    // The drop-down's lower edge is at 500, so the first row covers 470 to 500 and the second 440
    // to 470. The tap at y 450 below therefore picks the second.
    const Rect second = RectTransform::Of(*rows[1])->GetScreenRect();
    EXPECT_FLOAT_EQ(second.x, 100.f);
    EXPECT_FLOAT_EQ(second.y, 440.f) << "rows hang below the drop-down, one drop-down height each";
    EXPECT_EQ(rows[1]->GetComponentInChildren<Text>()->GetText(), "Tigers");

    Tap({150.f, 450.f});
    EXPECT_FALSE(mDropdown->IsExpanded());
    EXPECT_EQ(mDropdown->GetValue(), 1);
    EXPECT_EQ(mHeard, std::vector<int>{1});
    EXPECT_EQ(mCaption->GetText(), "Tigers");
    // The closed list may take until the end of a frame to leave the scene. After that the canvas
    // has just the drop-down as a child.
    Frame();
    EXPECT_EQ(mCanvasRect->GetTransform().GetChildCount(), 1u) << "list and blocker are gone";

    // A press anywhere else only closes the list; nothing beneath it is pressed.
    int behind = 0;
    MakeWidget<Button>("Behind", 500.f, 0.f, 100.f, 100.f)->OnClick.AddListener([&] { ++behind; });
    mDropdown->Show();
    // This is the middle of the button, so the press would count there if the open list did not
    // catch it first. The value stays the same, so nothing new is heard either.
    Tap({550.f, 50.f});
    EXPECT_FALSE(mDropdown->IsExpanded());
    EXPECT_EQ(behind, 0);
    EXPECT_EQ(mHeard.size(), 1u);
}

TEST_F(DropdownTest, HidingTheDropDownClosesItsList) {
    mDropdown->AddOptions({"Lions"});
    mDropdown->Show();
    ASSERT_TRUE(mDropdown->IsExpanded());
    // The list must not stay open without its owner, so deactivating the drop-down has to close it
    // at once, without waiting for a frame.
    mDropdown->GetSceneObject().SetActive(false);
    EXPECT_FALSE(mDropdown->IsExpanded());
}

}  // namespace
}  // namespace kelv
