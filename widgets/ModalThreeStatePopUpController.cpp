/*
 * Fills a dialog's message and three button slots from one call, and shows or hides it by
 * switching a single container. Each slot joins a container, a button, a label and an action, and
 * each button gets the same closing callback, which leads back to ShowPopup(false). Configuring
 * does not touch the container, so a dialog can be prepared while hidden or changed while it is
 * open.
 */
#include "widgets/ModalThreeStatePopUpController.h"

#include "widgets/ModalPopupSupport.h"

namespace kelv {

void ModalThreeStatePopUpController::Awake() { ShowPopup(false); }

void ModalThreeStatePopUpController::ConfigurePopup(const std::string& messageText, Action state1Action,
                                                    const std::string& state1ButtonLabel, Action state2Action,
                                                    const std::string& state2ButtonLabel, Action state3Action,
                                                    const std::string& state3ButtonLabel) {
    using S = ModalPopupSupport;
    S::SetText(mMessageText, S::TextOrEmpty(messageText));
    mState1ButtonLabel = S::TextOrEmpty(state1ButtonLabel);
    mState2ButtonLabel = S::TextOrEmpty(state2ButtonLabel);
    mState3ButtonLabel = S::TextOrEmpty(state3ButtonLabel);

    // Must come before the loop, which moves the actions out; the strip behind the buttons is set
    // from this afterwards.
    const bool anyAction = state1Action || state2Action || state3Action;
    // Each button gets its own copy of this callback. It finds the dialog through a reference at
    // the press and does nothing when the dialog no longer exists.
    auto close = [self = GetRef<ModalThreeStatePopUpController>()] {
        if (auto* dialog = self.Get()) dialog->ClosePopup();
    };
    // Refers to the members and to this call's action parameters, so it is valid only until the
    // call returns.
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
        S::SetActive(slot.container, static_cast<bool>(slot.action));
        // Runs for a slot without an action too: that replaces the handler of an earlier
        // configuration, which would otherwise stay on the hidden button.
        S::WireButton(slot.button, std::move(slot.action), close);
        S::SetText(slot.text, slot.label);
    }
    S::SetActive(mButtonBackground, anyAction);
}

void ModalThreeStatePopUpController::ShowPopup(bool show) {
    ModalPopupSupport::SetActive(mPopupContainer, show);
    if (show) {
        PlaceOnTopOfUI();
        PlacePopUpOnTopOfUI();
    }
}

// An absent container counts as not showing.
bool ModalThreeStatePopUpController::IsPopupShowing() const {
    const SceneObject* container = mPopupContainer.Get();
    return container && container->IsActiveInHierarchy();
}

void ModalThreeStatePopUpController::UpdateMessage(const std::string& messageText) {
    ModalPopupSupport::SetText(mMessageText, ModalPopupSupport::TextOrEmpty(messageText));
}

void ModalThreeStatePopUpController::PlaceOnTopOfUI() { ModalPopupSupport::PlaceOnTop(*this); }

void ModalThreeStatePopUpController::PlacePopUpOnTopOfUI() { ModalPopupSupport::PlaceOnTop(mPopupContainer); }

}  // namespace kelv
