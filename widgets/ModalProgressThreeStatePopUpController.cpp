/*
 * Turns one configuration call into a message, a percentage format and up to three wired buttons,
 * then lets a fraction drive the readout and the bar. Configuring leaves visibility as it is;
 * ShowPopup changes it, and a button press ends in ClosePopup through a shared callback. The
 * stored format links the two halves: ConfigurePopup sets it and UpdatePercentage reads it each
 * time.
 */
#include "widgets/ModalProgressThreeStatePopUpController.h"

#include "platform/log/Log.h"
#include "platform/math/Math.h"
#include "widgets/ModalPopupSupport.h"

#include <cmath>

namespace kelv {

void ModalProgressThreeStatePopUpController::Awake() {
    ShowPopup(false);
    UpdatePercentage(0.f);
}

void ModalProgressThreeStatePopUpController::ConfigurePopup(
    const std::string& messageText, const std::string& percentageFormatWithOneParameter, Action state1Action,
    const std::string& state1ButtonLabel, Action state2Action, const std::string& state2ButtonLabel,
    Action state3Action, const std::string& state3ButtonLabel) {
    using S = ModalPopupSupport;
    S::SetText(mMessageText, S::TextOrEmpty(messageText));
    mPercentageFormatWithOneParameter = S::TextOrEmpty(percentageFormatWithOneParameter);
    // A blank format such as "  " has become empty by now; without the default the readout would
    // have no place for the number.
    if (mPercentageFormatWithOneParameter.empty())
        mPercentageFormatWithOneParameter = DefaultPercentageFormat;
    mState1ButtonLabel = S::TextOrEmpty(state1ButtonLabel);
    mState2ButtonLabel = S::TextOrEmpty(state2ButtonLabel);
    mState3ButtonLabel = S::TextOrEmpty(state3ButtonLabel);

    // Taken before the loop, because the loop moves the actions away and a moved-from
    // std::function can no longer be relied on to tell whether it was set.
    const bool anyAction = state1Action || state2Action || state3Action;
    // Holds a reference that is looked up at the press, so a press after the dialog is gone does
    // nothing.
    auto close = [self = GetRef<ModalProgressThreeStatePopUpController>()] {
        if (auto* dialog = self.Get()) dialog->ClosePopup();
    };
    // Holds references, not copies: the labels must already be stored in the members, and a slot
    // must not outlive this call.
    struct Slot {
        const Ref<SceneObject>& container;
        const Ref<Button>& button;
        const Ref<Text>& text;
        const std::string& label;
        Action& action;
    };
    Slot slots[] = {
        {mState1ButtonContainer, mState1Button, mState1ButtonText, mState1ButtonLabel, state1Action},
        {mState2ButtonContainer, mState2Button, mState2ButtonText, mState2ButtonLabel, state2Action},
        {mState3ButtonContainer, mState3Button, mState3ButtonText, mState3ButtonLabel, state3Action},
    };
    for (Slot& slot : slots) {
        // Visibility is read before the next line moves the action out. With actions 1 and 3
        // given, containers 1 and 3 show and 2 hides.
        S::SetActive(slot.container, static_cast<bool>(slot.action));
        S::WireButton(slot.button, std::move(slot.action), close);
        S::SetText(slot.text, slot.label);
    }
    S::SetActive(mButtonBackground, anyAction);
    // Comes after the format is stored, so that the 0 appears in the new format.
    UpdatePercentage(0.f);
}

// Rounds for the text only; the bar receives the unrounded fraction. 0.125 gives 12.5, shown as
// 12, while the bar fills to 0.125; 0.375 gives 37.5, shown as 38; 1.7 is clamped and shows 100.
void ModalProgressThreeStatePopUpController::UpdatePercentage(float percentageComplete) {
    // A NaN would survive the clamp and make the rounding's conversion undefined.
    const float p = std::isnan(percentageComplete) ? 0.f : Clamp01(percentageComplete);
    // Single precision throughout: 0.295f gives 29 here, as the readout has always shown.
    const int percent = static_cast<int>(std::nearbyint(p * 100.f));
    ModalPopupSupport::SetText(mPercentageText, Format(mPercentageFormatWithOneParameter, percent));
    if (Image* image = mPercentageImage.Get()) image->SetFillAmount(p);
}

void ModalProgressThreeStatePopUpController::ShowPopup(bool show) {
    ModalPopupSupport::SetActive(mPopupContainer, show);
    // Hiding leaves the order among the siblings untouched.
    if (show) {
        PlaceOnTopOfUI();
        PlacePopUpOnTopOfUI();
    }
}

bool ModalProgressThreeStatePopUpController::IsPopupShowing() const {
    const SceneObject* container = mPopupContainer.Get();
    return container && container->IsActiveInHierarchy();
}

void ModalProgressThreeStatePopUpController::UpdateMessage(const std::string& messageText) {
    ModalPopupSupport::SetText(mMessageText, ModalPopupSupport::TextOrEmpty(messageText));
}

void ModalProgressThreeStatePopUpController::PlaceOnTopOfUI() { ModalPopupSupport::PlaceOnTop(*this); }

void ModalProgressThreeStatePopUpController::PlacePopUpOnTopOfUI() {
    ModalPopupSupport::PlaceOnTop(mPopupContainer);
}

}  // namespace kelv
