#pragma once
// UserNotificationReadoutController: a notice panel with a text and an optional action button (the
// playbook scene's "pick a player" notice with its "Cancel"). The scene binds the button to
// OnActionButtonPressed; a press runs the stored callback and then hides the panel. The panel
// hides itself when the component is created. Parts wired by the scene, each may be absent.

#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"

#include <functional>
#include <string>

namespace kelv {

class UserNotificationReadoutController : public Component {
public:
    using ActionButtonPressedCallback = std::function<void()>;

    // [SECTION] Wired by the scene
    Ref<SceneObject> mControlsContainer;  // the panel
    Ref<Text> mReadoutText;
    Ref<SceneObject> mActionButton;  // the button's object
    Ref<Text> mActionButtonText;

    // [SECTION] Operations
    void ShowControls(bool show);
    // The panel is active in the hierarchy.
    bool IsShowingControls() const;
    // Hides the panel.
    void InitializeInterface() { ShowControls(false); }
    // Blank text shows as empty.
    void SetReadoutText(const std::string& readoutText);
    // Shows or hides the button, labels it with the text as given and stores the callback.
    void ConfigureActionButton(bool showButton, const std::string& buttonText,
                               ActionButtonPressedCallback buttonPressedCallback);
    void SetActionButtonPressedCallback(ActionButtonPressedCallback callback) {
        mActionButtonPressedCallback = std::move(callback);
    }
    // Bound to the button: with a stored callback, runs it and then hides the panel; without one
    // nothing happens.
    void OnActionButtonPressed();

protected:
    void Awake() override { InitializeInterface(); }

private:
    ActionButtonPressedCallback mActionButtonPressedCallback;
};

}  // namespace kelv
