/*
 * Shows a message with one optional button, using a single container for visibility. One test of
 * the action decides both the button and the strip behind it, and a press ends in ClosePopup.
 */
#include "widgets/ModalWaitOneStatePopUpController.h"

#include "widgets/ModalPopupSupport.h"

namespace kelv {

void ModalWaitOneStatePopUpController::Awake() { ShowPopup(false); }

void ModalWaitOneStatePopUpController::ConfigurePopup(const std::string& messageText, Action state1Action,
                                                      const std::string& state1ButtonLabel) {
    using S = ModalPopupSupport;
    S::SetText(mMessageText, S::TextOrEmpty(messageText));
    mState1ButtonLabel = S::TextOrEmpty(state1ButtonLabel);
    // Kept in a variable because it is needed again for the strip, after the action has been moved
    // into the button's handler.
    const bool hasAction = static_cast<bool>(state1Action);
    S::SetActive(mState1ButtonContainer, hasAction);
    // Wired even without an action, so that a reused dialog does not keep the previous
    // configuration's handler.
    S::WireButton(mState1Button, std::move(state1Action),
                  [self = GetRef<ModalWaitOneStatePopUpController>()] {
                      // The dialog may be gone by the time of the press; then there is nothing to
                      // close.
                      if (auto* dialog = self.Get()) dialog->ClosePopup();
                  });
    S::SetText(mState1ButtonText, mState1ButtonLabel);
    S::SetActive(mButtonBackground, hasAction);
}

void ModalWaitOneStatePopUpController::ShowPopup(bool show) {
    ModalPopupSupport::SetActive(mPopUpContainer, show);
    // Raised on each showing, since siblings may have been placed above it in the meantime.
    if (show) {
        PlaceOnTopOfUI();
        PlacePopUpOnTopOfUI();
    }
}

bool ModalWaitOneStatePopUpController::IsPopupShowing() const {
    const SceneObject* container = mPopUpContainer.Get();
    return container && container->IsActiveInHierarchy();
}

void ModalWaitOneStatePopUpController::UpdateMessage(const std::string& messageText) {
    ModalPopupSupport::SetText(mMessageText, ModalPopupSupport::TextOrEmpty(messageText));
}

void ModalWaitOneStatePopUpController::PlaceOnTopOfUI() { ModalPopupSupport::PlaceOnTop(*this); }

void ModalWaitOneStatePopUpController::PlacePopUpOnTopOfUI() {
    ModalPopupSupport::PlaceOnTop(mPopUpContainer);
}

}  // namespace kelv
