/*
 * The panel's parts are set through ModalPopupSupport, and the stored callback survives a press,
 * so it runs on each press until replaced.
 */
#include "widgets/UserNotificationReadoutController.h"

#include "widgets/ModalPopupSupport.h"

namespace kelv {

void UserNotificationReadoutController::ShowControls(bool show) {
    ModalPopupSupport::SetActive(mControlsContainer, show);
}

bool UserNotificationReadoutController::IsShowingControls() const {
    const SceneObject* panel = mControlsContainer.Get();
    return panel && panel->IsActiveInHierarchy();
}

void UserNotificationReadoutController::SetReadoutText(const std::string& readoutText) {
    ModalPopupSupport::SetText(mReadoutText, ModalPopupSupport::TextOrEmpty(readoutText));
}

void UserNotificationReadoutController::ConfigureActionButton(
    bool showButton, const std::string& buttonText, ActionButtonPressedCallback buttonPressedCallback) {
    ModalPopupSupport::SetActive(mActionButton, showButton);
    ModalPopupSupport::SetText(mActionButtonText, buttonText);
    // Stored even when the button is hidden; an empty callback replaces the old one, so presses
    // then do nothing.
    mActionButtonPressedCallback = std::move(buttonPressedCallback);
}

void UserNotificationReadoutController::OnActionButtonPressed() {
    if (!mActionButtonPressedCallback) return;
    // A copy: the callback may store another one.
    const ActionButtonPressedCallback callback = mActionButtonPressedCallback;
    callback();
    // Comes after the callback, so a panel the callback shows again still ends up hidden.
    ShowControls(false);
}

}  // namespace kelv
