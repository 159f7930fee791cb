/*
 * Fills the dialog from one call and passes button presses on to the caller. ConfigurePopup
 * replaces callbacks, texts and starting colour but leaves visibility to ShowPopup, so the two are
 * called in that order to show new content. The button handlers go through Report, which reads the
 * picker at the moment of the press and hands over the stored caller value.
 */
#include "widgets/ColorPickerController.h"

#include "widgets/ModalPopupSupport.h"

namespace kelv {

void ColorPickerController::Awake() { ShowPopup(false); }

void ColorPickerController::ConfigurePopup(bool modalBehavior, const std::string& messageText,
                                           std::any callbackData, ColorPickerButtonCallback okButtonCallback,
                                           const std::string& okButtonLabel,
                                           ColorPickerButtonCallback cancelButtonCallback,
                                           const std::string& cancelButtonLabel, const Color& originalColor,
                                           ColorPickerButtonCallback applyButtonCallback,
                                           const std::string& applyButtonLabel) {
    using S = ModalPopupSupport;
    // Without this, subscribers of the previous use would also hear the new dialog's buttons.
    ClearAllCallbacks();
    mCallbackData = std::move(callbackData);
    // Must be read before the moves below, since a moved-from std::function need not still say
    // whether it held a target.
    const bool hasOK = static_cast<bool>(okButtonCallback);
    const bool hasCancel = static_cast<bool>(cancelButtonCallback);
    const bool hasApply = static_cast<bool>(applyButtonCallback);
    OnOKButtonCallbacks.Add(std::move(okButtonCallback));
    OnCancelButtonCallbacks.Add(std::move(cancelButtonCallback));
    OnApplyButtonCallbacks.Add(std::move(applyButtonCallback));

    S::SetText(mMessageText, S::TextOrEmpty(messageText));
    mOKButtonLabel = S::TextOrEmpty(okButtonLabel);
    mCancelButtonLabel = S::TextOrEmpty(cancelButtonLabel);
    mApplyButtonLabel = S::TextOrEmpty(applyButtonLabel);

    S::SetActive(mOKButtonContainer, hasOK);
    S::SetText(mOKButtonText, mOKButtonLabel);
    S::SetActive(mCancelButtonContainer, hasCancel);
    S::SetText(mCancelButtonText, mCancelButtonLabel);
    S::SetActive(mApplyButtonContainer, hasApply);
    S::SetText(mApplyButtonText, mApplyButtonLabel);

    if (!hasOK && !hasCancel && !hasApply) {
        // Nothing to report to: one button that only closes, so the dialog can still be left.
        S::SetActive(mOKButtonContainer, true);
        // No action is passed, only a close step. The listener holds a reference rather than a
        // bare pointer and checks it on each press, so a dialog that no longer exists is skipped.
        S::WireButton(mOKButton, nullptr, [self = GetRef<ColorPickerController>()] {
            if (auto* dialog = self.Get()) dialog->ClosePopup();
        });
        S::SetText(mOKButtonText, "Close");
    }

    S::SetActive(mBackgroundRaycastTarget, modalBehavior);

    mOriginalColor = originalColor;
    if (ColorPicker* picker = mColorPicker.Get()) picker->SetColor(mOriginalColor);
    // Asks Update to set the colour one more time.
    mSetColorAgain = true;
}

void ColorPickerController::Update() {
    if (!mSetColorAgain) return;
    if (ColorPicker* picker = mColorPicker.Get()) picker->SetColor(mOriginalColor);
    // Cleared after one pass, even without a picker; setting the colour every frame would undo
    // what the user picks.
    mSetColorAgain = false;
}

void ColorPickerController::ShowPopup(bool show) {
    ModalPopupSupport::SetActive(mPopupContainer, show);
    if (show) {
        // Both objects are moved because each call reorders an object only among its own siblings:
        // first the dialog's object, then the container.
        ModalPopupSupport::PlaceOnTop(*this);
        ModalPopupSupport::PlaceOnTop(mPopupContainer);
    }
}

bool ColorPickerController::IsPopupShowing() const {
    // A missing container counts as not showing.
    const SceneObject* container = mPopupContainer.Get();
    return container && container->IsActiveInHierarchy();
}

void ColorPickerController::ClearAllCallbacks() {
    OnOKButtonCallbacks.Clear();
    OnCancelButtonCallbacks.Clear();
    OnApplyButtonCallbacks.Clear();
}

Color ColorPickerController::GetCurrentColor() const {
    const ColorPicker* picker = mColorPicker.Get();
    return picker ? picker->GetColor() : mOriginalColor;
}

void ColorPickerController::Report(ColorPickerButtonCallbacks& callbacks) {
    if (callbacks.IsEmpty()) return;
    // Read once before the callbacks run, so all subscribers get the same colour even if one of
    // them changes the picker.
    const Color color = GetCurrentColor();
    // A copy: a callback may configure the dialog anew, which replaces the stored value.
    const std::any data = mCallbackData;
    callbacks.Invoke(data, color.r, color.g, color.b, color.a);
}

void ColorPickerController::OnOKButtonPressed() {
    // Reports first, so the callbacks run before the dialog is hidden.
    Report(OnOKButtonCallbacks);
    ClosePopup();
}

void ColorPickerController::OnCancelButtonPressed() {
    // Cancel also reports the picker's current colour, not the starting one; a subscriber that
    // wants to restore the old colour takes it from GetOriginalColor.
    Report(OnCancelButtonCallbacks);
    ClosePopup();
}

void ColorPickerController::OnApplyButtonPressed() { Report(OnApplyButtonCallbacks); }

}  // namespace kelv
