/*
 * Drives a colour picker dialog as a user would, with taps and drags on its buttons and sliders,
 * and checks what it shows and what it reports. SetUp builds the scene in one batch and binds the
 * three buttons to the dialog's handlers; Configure then hands over the callbacks and ShowPopup
 * makes the dialog visible. A press runs from the button through the handler to a callback made by
 * Recorder, which appends to mReports, the list the tests read. Tests that loop over one dialog
 * clear the list or close the dialog between rounds, because that state carries over.
 */
#include "WidgetTestSupport.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/InputBlocker.h"
#include "platform/ui/Slider.h"
#include "widgets/ColorPickerController.h"

#include <any>
#include <limits>
#include <string>
#include <vector>

namespace kelv {
namespace {

using Callback = ColorPickerController::ColorPickerButtonCallback;

// One callback call as Recorder saw it. The button name belongs to the callback that ran, not to
// the button object that was pressed, so a handler that runs the wrong callback shows up as a
// wrong name.
struct Report {
    std::string button;
    std::string data;
    Color color;
};

// The dialog as the playbook scene builds it: a blocker behind the dialog, the picker with four
// channel sliders, and OK, Cancel and Apply buttons bound to the dialog's handlers.
class ColorPickerControllerTest : public WidgetTest {
public:
    void SetUp() override {
        WidgetTest::SetUp();
        // Within the batch the dialog's fields are filled before its creation step runs. The
        // dialog hides itself in that step, so it must already know its container by then.
        mEngine.BuildBatch([&] {
            RectTransform* root = MakeRect("ColorDialog", 0.f, 0.f, 800.f, 600.f);
            RectTransform* container = MakeRect("Container", 100.f, 50.f, 600.f, 500.f, root);
            mBlocker = &MakeRect("Blocker", 0.f, 0.f, 800.f, 600.f, root)->GetSceneObject();
            mBlocker->AddComponent<InputBlocker>();
            // The blocker is created after the container, so it has to be moved to the start of
            // the sibling list. Left last, it would lie over the container and take the taps meant
            // for the buttons.
            mBlocker->GetTransform().SetAsFirstSibling();
            mMessage = MakeRect("Message", 0.f, 450.f, 600.f, 50.f, container)
                           ->GetSceneObject()
                           .AddComponent<Text>();
            mPicker = MakeRect("Picker", 0.f, 150.f, 600.f, 300.f, container)
                          ->GetSceneObject()
                          .AddComponent<ColorPicker>();
            for (int i = 0; i < 4; ++i) {
                // The tracks are 40 high and start at 0, 60, 120 and 180, so they leave gaps of 20
                // and a press at a track's y + 20 hits its middle. The loop index doubles as the
                // channel number, which makes mSliders[0] red and mSliders[3] alpha.
                mSliders[i] = MakeWidget<Slider>("Channel" + std::to_string(i), 0.f, 60.f * i, 600.f, 40.f,
                                                 RectTransform::Of(mPicker->GetSceneObject()));
                mPicker->SetChannelSlider(static_cast<ColorPicker::Channel>(i),
                                          mSliders[i]->GetRef<Slider>());
            }
            const char* names[] = {"OK", "Cancel", "Apply"};
            for (int i = 0; i < 3; ++i) {
                // The slots start at x 20, 210 and 400 and are 180 wide, so they end at 580 inside
                // the 600 wide container and do not overlap.
                mSlots[i] =
                    &MakeRect(std::string(names[i]) + "Slot", 20.f + 190.f * i, 20.f, 180.f, 60.f, container)
                         ->GetSceneObject();
                mButtons[i] = MakeWidget<Button>(std::string(names[i]) + "Button", 0.f, 0.f, 180.f, 60.f,
                                                 RectTransform::Of(*mSlots[i]));
                mLabels[i] = mButtons[i]->GetSceneObject().AddComponent<Text>();
            }
            mDialog = root->GetSceneObject().AddComponent<ColorPickerController>();
            mDialog->mPopupContainer = container->GetSceneObject().GetRef();
            mDialog->mBackgroundRaycastTarget = mBlocker->GetRef();
            mDialog->mMessageText = mMessage->GetRef<Text>();
            mDialog->mColorPicker = mPicker->GetRef<ColorPicker>();
            mDialog->mOKButtonContainer = mSlots[0]->GetRef();
            mDialog->mCancelButtonContainer = mSlots[1]->GetRef();
            mDialog->mApplyButtonContainer = mSlots[2]->GetRef();
            mDialog->mOKButton = mButtons[0]->GetRef<Button>();
            mDialog->mCancelButton = mButtons[1]->GetRef<Button>();
            mDialog->mApplyButton = mButtons[2]->GetRef<Button>();
            mDialog->mOKButtonText = mLabels[0]->GetRef<Text>();
            mDialog->mCancelButtonText = mLabels[1]->GetRef<Text>();
            mDialog->mApplyButtonText = mLabels[2]->GetRef<Text>();
            // The listeners hold a ref and test it before use, so a press after the dialog is gone
            // does nothing. A raw pointer would dangle there.
            auto dialog = mDialog->GetRef<ColorPickerController>();
            mButtons[0]->OnClick.AddPersistentListener([dialog] {
                if (dialog) dialog->OnOKButtonPressed();
            });
            mButtons[1]->OnClick.AddPersistentListener([dialog] {
                if (dialog) dialog->OnCancelButtonPressed();
            });
            mButtons[2]->OnClick.AddPersistentListener([dialog] {
                if (dialog) dialog->OnApplyButtonPressed();
            });
        });
    }

    Callback Recorder(const std::string& button) {
        return [this, button](const std::any& data, float r, float g, float b, float a) {
            // The pointer form of any_cast gives null for another type instead of throwing. A
            // caller's value that arrives with the wrong type is then recorded as "?" and fails
            // the comparison in the test.
            const auto* text = std::any_cast<std::string>(&data);
            mReports.push_back({button, text ? *text : "?", Color(r, g, b, a)});
        };
    }
    // A false flag passes an empty callback but still passes the label, so the tests can tell a
    // button hidden for lack of a callback from one with no text.
    void Configure(bool ok, bool cancel, bool apply, const Color& start = Colors::Red, bool modal = true) {
        mDialog->ConfigurePopup(modal, "Select a color for all ball routes", std::string("AllBallRoutes"),
                                ok ? Recorder("OK") : Callback(), "OK",
                                cancel ? Recorder("Cancel") : Callback(), "Cancel", start,
                                apply ? Recorder("Apply") : Callback(), "Apply");
    }
    // Looks at the whole parent chain, so a slot counts as visible only while the dialog itself is
    // showing. Call ShowPopup before expecting true.
    bool Visible(int slot) const { return mSlots[slot]->IsActiveInHierarchy(); }

    ColorPickerController* mDialog = nullptr;
    SceneObject* mBlocker = nullptr;
    Text* mMessage = nullptr;
    ColorPicker* mPicker = nullptr;
    Slider* mSliders[4] = {};
    SceneObject* mSlots[3] = {};
    Button* mButtons[3] = {};
    Text* mLabels[3] = {};
    std::vector<Report> mReports;
};

TEST_F(ColorPickerControllerTest, TheDialogHidesItselfWhenCreatedAndShowsOnlyTheButtonsGivenACallback) {
    EXPECT_FALSE(mDialog->IsPopupShowing());
    struct Case {
        bool ok, cancel, apply;
    };
    const Case cases[] = {
        {true, false, false}, {true, true, false}, {true, true, true}, {false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ok) + std::to_string(c.cancel) + std::to_string(c.apply));
        Configure(c.ok, c.cancel, c.apply);
        EXPECT_FALSE(mDialog->IsPopupShowing());
        mDialog->ShowPopup(true);
        EXPECT_EQ(Visible(0), c.ok);
        EXPECT_EQ(Visible(1), c.cancel);
        EXPECT_EQ(Visible(2), c.apply);
        EXPECT_EQ(mLabels[0]->GetText(), "OK");
        EXPECT_EQ(mMessage->GetText(), "Select a color for all ball routes");
        // Closing is needed for the next round, which expects the dialog to be hidden still after
        // Configure.
        mDialog->ClosePopup();
    }
}

TEST_F(ColorPickerControllerTest, OKAndCancelReportTheChosenColourAndTheCallersValueThenClose) {
    for (int button : {0, 1}) {
        mReports.clear();
        Configure(true, true, false, Colors::Blue);
        mDialog->ShowPopup(true);
        // The dialog sets its starting colour once more in the next update. Running that frame
        // before the drag keeps it from overwriting the red value the drag leaves.
        Frame();
        EXPECT_EQ(mPicker->GetColor(), Colors::Blue);
        // The user drags the red channel all the way right.
        const Rect track = RectTransform::Of(mSliders[0]->GetSceneObject())->GetScreenRect();
        // On the 600 wide track the drag goes from offset 10 over 300 to 650. The last point lies
        // 50 beyond the end, so the expected 1 also shows that the value stops at the end of the
        // range.
        Down({track.x + 10.f, track.y + 20.f});
        MoveTo({track.x + track.width * 0.5f, track.y + 20.f});
        MoveTo({track.x + track.width + 50.f, track.y + 20.f});
        Up({track.x + track.width + 50.f, track.y + 20.f});
        EXPECT_FLOAT_EQ(mPicker->GetColor().r, 1.f);

        TapOn(mButtons[button]->GetSceneObject());
        ASSERT_EQ(mReports.size(), 1u);
        EXPECT_EQ(mReports[0].button, button == 0 ? "OK" : "Cancel");
        EXPECT_EQ(mReports[0].data, "AllBallRoutes");
        // Blue starts as (0, 0, 1, 1) and the drag changes red alone, which gives (1, 0, 1, 1).
        // Cancel reports this changed colour too, not the starting one.
        EXPECT_EQ(mReports[0].color, Color(1.f, 0.f, 1.f, 1.f));
        EXPECT_FALSE(mDialog->IsPopupShowing());
    }
}

TEST_F(ColorPickerControllerTest, ApplyReportsAndKeepsTheDialogOpen) {
    Configure(true, true, true, Colors::Green);
    mDialog->ShowPopup(true);
    Frame();
    TapOn(mButtons[2]->GetSceneObject());
    // The second tap can only be reported if the first one left the dialog open and its callback
    // in place.
    TapOn(mButtons[2]->GetSceneObject());
    ASSERT_EQ(mReports.size(), 2u);
    EXPECT_EQ(mReports[1].button, "Apply");
    EXPECT_EQ(mReports[1].color, Colors::Green);
    EXPECT_TRUE(mDialog->IsPopupShowing());
}

TEST_F(ColorPickerControllerTest, WithoutCallbacksOneCloseButtonOnlyCloses) {
    Configure(false, false, false);
    mDialog->ShowPopup(true);
    // Slot 0 is shown although no OK callback was given, since otherwise the user could not leave
    // the dialog. Its label becomes "Close" in place of the "OK" that Configure passed.
    EXPECT_TRUE(Visible(0));
    EXPECT_FALSE(Visible(1));
    EXPECT_FALSE(Visible(2));
    EXPECT_EQ(mLabels[0]->GetText(), "Close");
    TapOn(mButtons[0]->GetSceneObject());
    EXPECT_TRUE(mReports.empty());
    EXPECT_FALSE(mDialog->IsPopupShowing());
}

TEST_F(ColorPickerControllerTest, ConfiguringAgainLeavesOnlyTheLatestCallbacksEachCalledOnce) {
    int stale = 0;
    mDialog->ConfigurePopup(
        true, "first", std::string("first"), [&](const std::any&, float, float, float, float) { ++stale; },
        "OK", nullptr, "", Colors::White, nullptr, "");
    Configure(true, false, false);
    // A count of 2 here would mean that the first configuration's callback was kept, and one press
    // would then raise stale as well.
    EXPECT_EQ(mDialog->OnOKButtonCallbacks.Count(), 1u);
    EXPECT_TRUE(mDialog->OnCancelButtonCallbacks.IsEmpty());
    mDialog->ShowPopup(true);
    TapOn(mButtons[0]->GetSceneObject());
    EXPECT_EQ(stale, 0);
    ASSERT_EQ(mReports.size(), 1u);
    EXPECT_EQ(mReports[0].data, "AllBallRoutes");
    mDialog->ClearAllCallbacks();
    EXPECT_TRUE(mDialog->OnOKButtonCallbacks.IsEmpty());
}

TEST_F(ColorPickerControllerTest, ModalBehaviourBlocksTouchesBehindTheDialog) {
    Configure(true, false, false, Colors::Red, true);
    // The dialog is not shown in this test: configuring alone switches the blocker, so its own
    // active flag is what gets checked.
    EXPECT_TRUE(mBlocker->IsActiveSelf());
    Configure(true, false, false, Colors::Red, false);
    EXPECT_FALSE(mBlocker->IsActiveSelf());
}

TEST_F(ColorPickerControllerTest, TheStartingColourIsSetAgainInTheNextUpdate) {
    Configure(true, false, false, Color(0.25f, 0.5f, 0.75f, 1.f));
    EXPECT_EQ(mPicker->GetColor(), Color(0.25f, 0.5f, 0.75f, 1.f));
    // Whatever the picker does while it first shows is overwritten once, in the next frame.
    mPicker->SetColor(Colors::Black);
    // The dialog has not been shown, so the repeated setting does not wait for ShowPopup. This
    // frame uses it up, and the black set after it survives the following frame.
    Frame();
    EXPECT_EQ(mPicker->GetColor(), Color(0.25f, 0.5f, 0.75f, 1.f));
    mPicker->SetColor(Colors::Black);
    Frame();
    EXPECT_EQ(mPicker->GetColor(), Colors::Black);
}

TEST_F(ColorPickerControllerTest, ThePickerClampsChannelsAndMovesItsSlidersSilently) {
    mDialog->ShowPopup(true);
    int changes = 0;
    mPicker->OnValueChanged.AddListener([&](Color) { ++changes; });
    // Each channel is clamped to 0 to 1: 2 becomes 1, -1 becomes 0, 0.5 stays, and NaN becomes 0
    // so that it cannot spread into the colour.
    mPicker->SetColor(Color(2.f, -1.f, 0.5f, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(mPicker->GetColor(), Color(1.f, 0.f, 0.5f, 0.f));
    EXPECT_FLOAT_EQ(mSliders[2]->GetNormalizedValue(), 0.5f);
    // The frame gives a change noticed in an update the chance to arrive before the count is
    // checked. Without it the zero would prove less.
    Frame();
    EXPECT_EQ(changes, 0);
    mSliders[3]->SetValue(0.75f);  // as the user's press leaves it
    Frame();
    EXPECT_EQ(changes, 1);
    EXPECT_FLOAT_EQ(mPicker->GetColor().a, 0.75f);
}

}  // namespace
}  // namespace kelv
