#pragma once
// ColorPickerController: the colour dialog — a message, the colour picker preset to a starting
// colour, and up to three buttons (OK, Cancel, Apply). Each button hands the picker's current
// colour and the caller's opaque value back to the caller's callbacks; OK and Cancel then close
// the dialog, Apply leaves it open. With no callback at all the dialog offers one "Close" button.
//
// Parts wired by the scene, each may be absent. The scene binds the three buttons to
// OnOKButtonPressed, OnCancelButtonPressed and OnApplyButtonPressed (persistent listeners). The
// dialog hides itself when it is created. Main thread only.

#include "platform/input/Multicast.h"
#include "platform/math/Math.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/Text.h"

#include <any>
#include <functional>
#include <string>

namespace kelv {

class ColorPickerController : public Component {
public:
    // (the caller's opaque value, red, green, blue, alpha), each channel 0..1.
    using ColorPickerButtonCallback =
        std::function<void(const std::any& callbackData, float red, float green, float blue, float alpha)>;
    using ColorPickerButtonCallbacks = Multicast<const std::any&, float, float, float, float>;

    // [SECTION] Parts wired by the scene
    Ref<SceneObject> mPopupContainer;
    Ref<SceneObject> mBackgroundRaycastTarget;  // full-screen layer that takes touches behind the dialog
    Ref<Text> mMessageText;
    Ref<ColorPicker> mColorPicker;
    Ref<SceneObject> mOKButtonContainer;
    Ref<Button> mOKButton;
    Ref<Text> mOKButtonText;
    Ref<SceneObject> mCancelButtonContainer;
    Ref<Button> mCancelButton;
    Ref<Text> mCancelButtonText;
    Ref<SceneObject> mApplyButtonContainer;
    Ref<Button> mApplyButton;
    Ref<Text> mApplyButtonText;

    std::string mOKButtonLabel = "OK";
    std::string mCancelButtonLabel = "Cancel";
    std::string mApplyButtonLabel = "Apply";

    // Subscribers of each button (Add answers a handle for Remove).
    ColorPickerButtonCallbacks OnOKButtonCallbacks;
    ColorPickerButtonCallbacks OnCancelButtonCallbacks;
    ColorPickerButtonCallbacks OnApplyButtonCallbacks;

    // [SECTION] Operations
    // Sets the content without showing the dialog: each list becomes exactly the given callback (or
    // empty), each button shows exactly when its callback is given, the touch-blocking layer shows
    // exactly when modal, and the picker is preset to `originalColor` (again in the next update, so
    // the preset holds after the picker's own set-up).
    void ConfigurePopup(bool modalBehavior, const std::string& messageText, std::any callbackData,
                        ColorPickerButtonCallback okButtonCallback, const std::string& okButtonLabel,
                        ColorPickerButtonCallback cancelButtonCallback, const std::string& cancelButtonLabel,
                        const Color& originalColor, ColorPickerButtonCallback applyButtonCallback,
                        const std::string& applyButtonLabel);
    // Shows or hides the container; showing also brings the dialog to the front.
    void ShowPopup(bool show);
    void ClosePopup() { ShowPopup(false); }
    bool IsPopupShowing() const;
    void ClearAllCallbacks();

    // Bound to the buttons by the scene.
    void OnOKButtonPressed();
    void OnCancelButtonPressed();
    void OnApplyButtonPressed();

    const std::any& GetCallbackData() const { return mCallbackData; }
    const Color& GetOriginalColor() const { return mOriginalColor; }
    // The picker's colour, or the starting colour without a picker.
    Color GetCurrentColor() const;

protected:
    void Awake() override;
    void Update() override;

private:
    void Report(ColorPickerButtonCallbacks& callbacks);

    std::any mCallbackData;
    Color mOriginalColor = Colors::White;
    bool mSetColorAgain = false;
};

}  // namespace kelv
