/*
 * Checks three modal dialogs that share one layout: a message dialog, a progress dialog and a wait
 * dialog with one button. Build creates the parts and the dialog in one batch and Wire connects
 * them; after that a test calls ConfigurePopup for the texts and actions and ShowPopup to make the
 * dialog visible. A press runs the action given for that button and then closes the dialog. The
 * actions record into local variables of the test, so they must not be called after the test body
 * ends. DialogParts is how the tests look at the objects behind a dialog.
 */
#include "WidgetTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "widgets/ModalProgressThreeStatePopUpController.h"
#include "widgets/ModalThreeStatePopUpController.h"
#include "widgets/ModalWaitOneStatePopUpController.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelv {
namespace {

// The parts of a dialog as a scene builds them: a full-screen dialog object holding the container,
// which holds the message, the button strip and three button slots side by side.
struct DialogParts {
    // Carries the dialog component. The dialog hides the container below it and not this object.
    RectTransform* root = nullptr;
    SceneObject* container = nullptr;
    Text* message = nullptr;
    SceneObject* strip = nullptr;
    // Entries at or beyond the button count given to Build stay null. The slots are children of
    // the container and not of the strip, so hiding the strip does not hide a button.
    SceneObject* slots[3] = {};
    Button* buttons[3] = {};
    Text* labels[3] = {};
};

class ModalDialogsTest : public WidgetTest {
public:
    // Builds the parts inside a scene batch, as an owner that forces its dialog active while it is
    // created: the dialog's creation step runs once the fields are wired.
    template <class Dialog>
    Dialog* Build(const std::string& name, DialogParts& parts, int buttonCount = 3) {
        Dialog* dialog = nullptr;
        mEngine.BuildBatch([&] {
            parts.root = MakeRect(name, 0.f, 0.f, 800.f, 600.f);
            RectTransform* container = MakeRect(name + "Container", 50.f, 50.f, 700.f, 500.f, parts.root);
            // The image gives the container something for a raycast to hit. Between the message
            // and the buttons it is the only thing there, for example at (400, 300), where the
            // test of the drawing order looks.
            container->GetSceneObject().AddComponent<Image>();
            parts.container = &container->GetSceneObject();
            parts.message = MakeRect("Message", 0.f, 300.f, 700.f, 100.f, container)
                                ->GetSceneObject()
                                .AddComponent<Text>();
            parts.strip = &MakeRect("Strip", 0.f, 0.f, 700.f, 100.f, container)->GetSceneObject();
            for (int i = 0; i < buttonCount; ++i) {
                // The slots start at x 20, 240 and 460 and are 200 wide, so the third ends at 660
                // within the container's 700.
                RectTransform* slot =
                    MakeRect("Slot" + std::to_string(i + 1), 20.f + 220.f * i, 20.f, 200.f, 60.f, container);
                parts.slots[i] = &slot->GetSceneObject();
                parts.buttons[i] = MakeWidget<Button>("Button", 0.f, 0.f, 200.f, 60.f, slot);
                parts.labels[i] = MakeRect("Label", 0.f, 0.f, 200.f, 60.f,
                                           RectTransform::Of(parts.buttons[i]->GetSceneObject()))
                                      ->GetSceneObject()
                                      .AddComponent<Text>();
            }
            dialog = parts.root->GetSceneObject().template AddComponent<Dialog>();
            // Has to stay inside the batch: the creation step that hides the container runs when
            // the batch ends and needs the ref set here.
            Wire(*dialog, parts);
        });
        return dialog;
    }

    template <class Dialog>
    static void Wire(Dialog& d, const DialogParts& p) {
        // The dialogs spell this field in two ways, and the check picks the one that exists. It
        // works because the dialog type is a template parameter; in a plain function the missing
        // name would be a compile error.
        if constexpr (requires { d.mPopUpContainer; }) {
            d.mPopUpContainer = p.container->GetRef();
        } else {
            d.mPopupContainer = p.container->GetRef();
        }
        d.mMessageText = p.message->GetRef<Text>();
        d.mButtonBackground = p.strip->GetRef();
        d.mState1ButtonContainer = p.slots[0]->GetRef();
        d.mState1Button = p.buttons[0]->GetRef<Button>();
        d.mState1ButtonText = p.labels[0]->GetRef<Text>();
        // A dialog with a third button has the second one's fields as well. This branch reads
        // slots 1 and 2, so such a dialog must be built with three buttons, or null entries would
        // be dereferenced. The wait dialog, built with one, skips it.
        if constexpr (requires { d.mState3Button; }) {
            d.mState2ButtonContainer = p.slots[1]->GetRef();
            d.mState3ButtonContainer = p.slots[2]->GetRef();
            d.mState2Button = p.buttons[1]->GetRef<Button>();
            d.mState3Button = p.buttons[2]->GetRef<Button>();
            d.mState2ButtonText = p.labels[1]->GetRef<Text>();
            d.mState3ButtonText = p.labels[2]->GetRef<Text>();
        }
    }

    DialogParts mParts;
};

using Action = ModalThreeStatePopUpController::Action;

TEST_F(ModalDialogsTest, EachDialogHidesItselfWhenCreatedAndConfiguringDoesNotShowIt) {
    // Each dialog gets its own parts, because Build overwrites whatever the struct held before.
    DialogParts progressParts;
    DialogParts waitParts;
    auto* message = Build<ModalThreeStatePopUpController>("Message", mParts);
    auto* progress = Build<ModalProgressThreeStatePopUpController>("Progress", progressParts);
    auto* wait = Build<ModalWaitOneStatePopUpController>("Wait", waitParts, 1);
    EXPECT_FALSE(message->IsPopupShowing());
    EXPECT_FALSE(progress->IsPopupShowing());
    EXPECT_FALSE(wait->IsPopupShowing());
    EXPECT_FALSE(mParts.container->IsActiveSelf());
    // The format is filled in at creation, before the first ConfigurePopup.
    EXPECT_EQ(progress->mPercentageFormatWithOneParameter, "{0}%");

    message->ConfigurePopup(
        "Hello", [] {}, "OK", nullptr, "", nullptr, "");
    EXPECT_FALSE(message->IsPopupShowing());
    message->ShowPopup(true);
    EXPECT_TRUE(message->IsPopupShowing());
    message->ClosePopup();
    EXPECT_FALSE(message->IsPopupShowing());
}

TEST_F(ModalDialogsTest, AButtonShowsExactlyWhenItHasAnActionAndTheStripWhenAnyDoes) {
    auto* dialog = Build<ModalThreeStatePopUpController>("Message", mParts);
    // Bit i of the mask stands for button i + 1, so the loop covers all eight combinations. Mask
    // 5, for example, gives actions to One and Three and must hide Two. The dialog stays open
    // between rounds, so configuring also has to hide buttons that the round before had shown.
    for (int mask = 0; mask < 8; ++mask) {
        SCOPED_TRACE("actions " + std::to_string(mask));
        // An action that does nothing still counts as given. What hides a button is an empty
        // Action, not what the action does.
        auto given = [mask](int bit) { return (mask & (1 << bit)) ? Action([] {}) : Action(); };
        dialog->ConfigurePopup("Question", given(0), "One", given(1), "Two", given(2), "Three");
        dialog->ShowPopup(true);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(mParts.slots[i]->IsActiveInHierarchy(), (mask & (1 << i)) != 0) << "button " << i + 1;
        }
        EXPECT_EQ(mParts.strip->IsActiveSelf(), mask != 0);
        // Labels are set whether or not their button is visible: with mask 0 both texts are there
        // although no slot is shown.
        EXPECT_EQ(mParts.labels[0]->GetText(), "One");
        EXPECT_EQ(mParts.labels[2]->GetText(), "Three");
    }
}

TEST_F(ModalDialogsTest, APressRunsTheActionWhileShowingThenClosesTheDialogInTheSameFrame) {
    auto* dialog = Build<ModalThreeStatePopUpController>("Message", mParts);
    std::vector<std::string> heard;
    int persistent = 0;
    // Added before ConfigurePopup, which replaces the listeners it added at run time. The count of
    // 1 after the tap shows that a persistent listener survives this.
    mParts.buttons[1]->OnClick.AddPersistentListener([&persistent] { ++persistent; });
    dialog->ConfigurePopup(
        "Delete the file?", [&] { heard.push_back(dialog->IsPopupShowing() ? "yes while showing" : "yes"); },
        "Yes", [&] { heard.push_back(dialog->IsPopupShowing() ? "no while showing" : "no"); }, "No", nullptr,
        "");
    dialog->ShowPopup(true);
    Frame();

    TapOn(mParts.buttons[1]->GetSceneObject());
    // The text depends on whether the dialog is visible when the action runs. "no while showing"
    // means that the action came before the closing, and the single entry means that the first
    // button's action did not run.
    EXPECT_EQ(heard, std::vector<std::string>{"no while showing"});
    EXPECT_FALSE(dialog->IsPopupShowing());
    EXPECT_EQ(persistent, 1) << "the scene's own listener stays";
}

TEST_F(ModalDialogsTest, ConfiguringAgainReplacesTheActionsSoAPressRunsOnlyTheLatestOnce) {
    auto* dialog = Build<ModalThreeStatePopUpController>("Message", mParts);
    int first = 0;
    int second = 0;
    dialog->ConfigurePopup(
        "First", [&] { ++first; }, "OK", nullptr, "", nullptr, "");
    dialog->ConfigurePopup(
        "Second", [&] { ++second; }, "OK", nullptr, "", nullptr, "");
    // The old listener has to be removed, not just followed by a new one. With two listeners one
    // press would raise both counters.
    EXPECT_EQ(mParts.buttons[0]->OnClick.GetRuntimeListenerCount(), 1u);
    dialog->ShowPopup(true);
    TapOn(mParts.buttons[0]->GetSceneObject());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(mParts.message->GetText(), "Second");
    EXPECT_FALSE(dialog->IsPopupShowing());
}

TEST_F(ModalDialogsTest, AnActionThatShowsTheSameDialogAgainIsClosedRightAfter) {
    auto* dialog = Build<ModalThreeStatePopUpController>("Message", mParts);
    int followUps = 0;
    dialog->ConfigurePopup(
        "Sign out?",
        [&] {
            // The running action replaces itself here and still uses its captured dialog pointer
            // on the next statement, so the press has to keep the old action alive until it
            // returns.
            dialog->ConfigurePopup(
                "Signed out", [&] { ++followUps; }, "OK", nullptr, "", nullptr, "");
            dialog->ShowPopup(true);
        },
        "Yes", nullptr, "", nullptr, "");
    dialog->ShowPopup(true);
    // The closing comes after the action returns and so undoes the ShowPopup made inside it. The
    // new text stays, but the dialog is hidden and the new action has not run. An action that
    // wants a follow-up has to show it after the press is over or use another dialog.
    mParts.buttons[0]->Press();
    EXPECT_FALSE(dialog->IsPopupShowing());
    EXPECT_EQ(mParts.message->GetText(), "Signed out");
    EXPECT_EQ(followUps, 0);
}

TEST_F(ModalDialogsTest, AnActionThatThrowsStillClosesTheDialog) {
    auto* dialog = Build<ModalThreeStatePopUpController>("Message", mParts);
    dialog->ConfigurePopup(
        "Oops", [] { throw std::runtime_error("broken handler"); }, "OK", nullptr, "", nullptr, "");
    dialog->ShowPopup(true);
    // The exception does not leave Press(): it ends up in the log, and the closing step still
    // runs. Otherwise a broken handler would leave a modal dialog in front of everything.
    mParts.buttons[0]->Press();
    EXPECT_FALSE(dialog->IsPopupShowing());
    EXPECT_TRUE(mLog->Contains("broken handler"));
}

TEST_F(ModalDialogsTest, BlankTextsShowAsEmptyAndUpdateMessageLeavesTheButtons) {
    auto* dialog = Build<ModalThreeStatePopUpController>("Message", mParts);
    dialog->ConfigurePopup(
        " \t\n", [] {}, "OK", [] {}, "   ", [] {}, "");
    EXPECT_EQ(mParts.message->GetText(), "");
    EXPECT_EQ(mParts.labels[0]->GetText(), "OK");
    EXPECT_EQ(mParts.labels[1]->GetText(), "");
    // The stored label is emptied too, not just the visible text, so both agree when the field is
    // read later.
    EXPECT_EQ(dialog->mState2ButtonLabel, "");
    EXPECT_EQ(mParts.labels[2]->GetText(), "");

    dialog->UpdateMessage("Now uploading");
    EXPECT_EQ(mParts.message->GetText(), "Now uploading");
    dialog->UpdateMessage("  ");
    EXPECT_EQ(mParts.message->GetText(), "");
    // The third button has an empty label but stays visible, because visibility depends on the
    // action. UpdateMessage leaves the slots and labels as they were.
    EXPECT_TRUE(mParts.slots[2]->IsActiveSelf());
    EXPECT_EQ(mParts.labels[0]->GetText(), "OK");
}

TEST_F(ModalDialogsTest, ShowingBringsTheDialogAndItsContainerInFrontOfTheirSiblings) {
    DialogParts otherParts;
    auto* first = Build<ModalThreeStatePopUpController>("First", mParts);
    auto* second = Build<ModalThreeStatePopUpController>("Second", otherParts);
    // Something drawn after the container inside the dialog.
    MakeRect("Decoration", 0.f, 0.f, 10.f, 10.f, mParts.root);
    // Showing a dialog reorders the canvas children without adding any, so this index stays valid
    // for both checks below.
    const int last = static_cast<int>(mCanvasRect->GetTransform().GetChildCount()) - 1;

    second->ShowPopup(true);
    EXPECT_EQ(otherParts.root->GetTransform().GetSiblingIndex(), last);
    first->ShowPopup(true);
    // The second dialog was last until now, so this move pushes it one place down. Both root
    // objects stay active throughout.
    EXPECT_EQ(mParts.root->GetTransform().GetSiblingIndex(), last);
    // The decoration was added after the container and had the last place in the dialog. Showing
    // has to move the container past it, or it would be drawn over the buttons.
    EXPECT_EQ(mParts.container->GetTransform().GetSiblingIndex(),
              static_cast<int>(mParts.root->GetTransform().GetChildCount()) - 1);
    // The later dialog takes the presses where both cover the screen.
    EXPECT_TRUE(
        EventSystem::RaycastTopmost({400.f, 300.f})->GetTransform().IsChildOf(&mParts.root->GetTransform()));
}

TEST_F(ModalDialogsTest, IsPopupShowingIsFalseUnderAnInactiveParentEvenWithTheContainerActive) {
    auto* dialog = Build<ModalThreeStatePopUpController>("Message", mParts);
    dialog->ShowPopup(true);
    // Turns off the root, not the container, so the container's own flag stays true while nothing
    // is visible. IsPopupShowing has to look at the whole parent chain to give false here.
    mParts.root->GetSceneObject().SetActive(false);
    EXPECT_TRUE(mParts.container->IsActiveSelf());
    EXPECT_FALSE(dialog->IsPopupShowing());
}

TEST_F(ModalDialogsTest, ADialogWithoutPartsSkipsEveryOperation) {
    // None of the three dialogs has a field set, so every ref is empty. The test passes if no call
    // crashes and each dialog reports itself as not showing.
    SceneObject* bare = MakeObject("Bare");
    auto* message = bare->AddComponent<ModalThreeStatePopUpController>();
    auto* progress = bare->AddComponent<ModalProgressThreeStatePopUpController>();
    auto* wait = bare->AddComponent<ModalWaitOneStatePopUpController>();
    message->ConfigurePopup(
        "x", [] {}, "OK", [] {}, "No", nullptr, "");
    progress->ConfigurePopup(
        "x", "", [] {}, "OK", nullptr, "", nullptr, "");
    progress->UpdatePercentage(0.5f);
    wait->ConfigurePopup(
        "x", [] {}, "OK");
    // Showing comes first, so the later false results mean that a dialog without a container
    // cannot show, and not merely that it was hidden.
    for (bool show : {true, false}) {
        message->ShowPopup(show);
        progress->ShowPopup(show);
        wait->ShowPopup(show);
    }
    message->UpdateMessage("y");
    EXPECT_FALSE(message->IsPopupShowing());
    EXPECT_FALSE(progress->IsPopupShowing());
    EXPECT_FALSE(wait->IsPopupShowing());
}

class ProgressDialogTest : public ModalDialogsTest {
public:
    void SetUp() override {
        ModalDialogsTest::SetUp();
        mDialog = Build<ModalProgressThreeStatePopUpController>("Progress", mParts);
        // The percentage text and bar are added in a second batch, after the dialog's creation
        // step has run. Their refs are therefore set late, which works because they are first
        // needed in ConfigurePopup, and the tests call that themselves.
        mEngine.BuildBatch([&] {
            RectTransform* container = RectTransform::Of(*mParts.container);
            mPercentage = MakeRect("Percentage", 0.f, 200.f, 700.f, 50.f, container)
                              ->GetSceneObject()
                              .AddComponent<Text>();
            mBar = MakeWidget<Image>("Bar", 0.f, 150.f, 700.f, 20.f, container);
        });
        mDialog->mPercentageText = mPercentage->GetRef<Text>();
        mDialog->mPercentageImage = mBar->GetRef<Image>();
    }
    ModalProgressThreeStatePopUpController* mDialog = nullptr;
    Text* mPercentage = nullptr;
    Image* mBar = nullptr;
};

TEST_F(ProgressDialogTest, ThePercentageIsTheNearestWholeNumberHalfwayToEvenAndTheBarFillsToIt) {
    mDialog->ConfigurePopup(
        "Downloading", "", [] {}, "Cancel", nullptr, "", nullptr, "");
    EXPECT_EQ(mPercentage->GetText(), "0%");
    EXPECT_FLOAT_EQ(mBar->GetFillAmount(), 0.f);
    struct Case {
        float progress;
        const char* text;
        float fill;
    };
    // Progress is clamped to 0 to 1, and NaN counts as 0. Exact halves go to the even number: 12.5
    // gives 12 and 37.5 gives 38. The float 0.295 lies just below its decimal value and stays
    // below 29.5 after multiplying, so it gives 29. The product for 0.575 rounds up to exactly
    // 57.5 in float and gives 58; computed in double it would stay below and give 57.
    const Case cases[] = {
        {0.5f, "50%", 0.5f},     {1.7f, "100%", 1.f},
        {-1.f, "0%", 0.f},       {0.125f, "12%", 0.125f},
        {0.375f, "38%", 0.375f}, {0.295f, "29%", 0.295f},
        {0.575f, "58%", 0.575f}, {std::numeric_limits<float>::quiet_NaN(), "0%", 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.progress);
        mDialog->UpdatePercentage(c.progress);
        EXPECT_EQ(mPercentage->GetText(), c.text);
        // The bar takes the clamped progress itself, not the rounded percentage: 0.125 fills 0.125
        // although the text says 12%.
        EXPECT_FLOAT_EQ(mBar->GetFillAmount(), c.fill);
    }
}

TEST_F(ProgressDialogTest, TheFormatIsTheCallersOrThePercentSignWhenBlankAndConfiguringResetsToZero) {
    mDialog->ConfigurePopup(
        "Uploading", "Sent {0} of 100", [] {}, "Cancel", nullptr, "", nullptr, "");
    mDialog->UpdatePercentage(0.42f);
    EXPECT_EQ(mPercentage->GetText(), "Sent 42 of 100");
    // A blank format brings back the default and does not keep the caller's earlier one. The
    // progress of 42 is dropped as well, so a dialog used again does not start with the old
    // number.
    mDialog->ConfigurePopup(
        "Uploading", "  ", [] {}, "Cancel", nullptr, "", nullptr, "");
    EXPECT_EQ(mDialog->mPercentageFormatWithOneParameter, "{0}%");
    EXPECT_EQ(mPercentage->GetText(), "0%");
    mDialog->UpdatePercentage(0.5f);
    EXPECT_EQ(mPercentage->GetText(), "50%");
}

TEST_F(ProgressDialogTest, ItsButtonsRunTheirActionThenClose) {
    int cancelled = 0;
    // Here the second button has the action while the first has neither action nor label. The
    // strip must show for it, so it cannot depend on the first button alone.
    mDialog->ConfigurePopup(
        "Downloading", "", nullptr, "", [&] { ++cancelled; }, "Cancel", nullptr, "");
    mDialog->ShowPopup(true);
    EXPECT_FALSE(mParts.slots[0]->IsActiveSelf());
    EXPECT_TRUE(mParts.strip->IsActiveSelf());
    TapOn(mParts.buttons[1]->GetSceneObject());
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(mDialog->IsPopupShowing());
}

TEST_F(ModalDialogsTest, TheWaitDialogShowsItsOneButtonOnlyWithAnAction) {
    auto* wait = Build<ModalWaitOneStatePopUpController>("Wait", mParts, 1);
    // With no action the dialog has no button to close it, so whoever shows it must also call
    // ClosePopup or ShowPopup(false).
    wait->ConfigurePopup("Signing in...", nullptr, "Cancel");
    wait->ShowPopup(true);
    EXPECT_FALSE(mParts.slots[0]->IsActiveSelf());
    EXPECT_FALSE(mParts.strip->IsActiveSelf());
    EXPECT_EQ(mParts.message->GetText(), "Signing in...");
    EXPECT_TRUE(wait->IsPopupShowing()) << "only the caller can close it";

    int cancelled = 0;
    // Configured while the dialog is showing: the button and strip appear at once, without another
    // ShowPopup, and the dialog stays visible. A caller can offer Cancel later in a wait this way.
    wait->ConfigurePopup(
        "Signing in...", [&] { ++cancelled; }, "Cancel");
    EXPECT_TRUE(mParts.slots[0]->IsActiveSelf());
    EXPECT_TRUE(mParts.strip->IsActiveSelf());
    EXPECT_EQ(mParts.labels[0]->GetText(), "Cancel");
    TapOn(mParts.buttons[0]->GetSceneObject());
    EXPECT_EQ(cancelled, 1);
    EXPECT_FALSE(wait->IsPopupShowing());
}

}  // namespace
}  // namespace kelv
