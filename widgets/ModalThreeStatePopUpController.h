#pragma once
// ModalThreeStatePopUpController: the message dialog — a message and up to three buttons. A caller
// configures it (message, and per button an action and a label), then shows it; a press on a
// button runs that button's action and then closes the dialog, in the same frame. A button without
// an action is hidden, so a plain "OK" that only closes is configured with an action that does
// nothing.
//
// The parts are wired by the scene and each may be absent: every operation skips what is missing.
// The dialog hides itself when it is created; its owner activates the dialog's object during its
// own creation so that this happens before the first frame is drawn. Main thread only.

#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <functional>
#include <string>

namespace kelv {

class ModalThreeStatePopUpController : public Component {
public:
    // A button's action: no arguments, no result. An empty function is no action.
    using Action = std::function<void()>;

    // [SECTION] Parts wired by the scene
    Ref<SceneObject> mPopupContainer;  // shown and hidden as a whole
    Ref<Text> mMessageText;
    Ref<SceneObject> mButtonBackground;  // the strip behind the buttons
    Ref<SceneObject> mState1ButtonContainer;
    Ref<SceneObject> mState2ButtonContainer;
    Ref<SceneObject> mState3ButtonContainer;
    Ref<Button> mState1Button;
    Ref<Button> mState2Button;
    Ref<Button> mState3Button;
    Ref<Text> mState1ButtonText;
    Ref<Text> mState2ButtonText;
    Ref<Text> mState3ButtonText;

    // The label texts of the last configuration.
    std::string mState1ButtonLabel = "<Label1>";
    std::string mState2ButtonLabel = "<Label2>";
    std::string mState3ButtonLabel = "<Label3>";

    // [SECTION] Operations
    // Sets the content without showing the dialog (call ShowPopup(true) next). Blank texts show
    // as empty; each button shows exactly when its action is given, and the button strip when any
    // is. Earlier actions are dropped.
    void ConfigurePopup(const std::string& messageText, Action state1Action,
                        const std::string& state1ButtonLabel, Action state2Action,
                        const std::string& state2ButtonLabel, Action state3Action,
                        const std::string& state3ButtonLabel);
    // Shows or hides the container; showing also brings the dialog to the front.
    void ShowPopup(bool show);
    void ClosePopup() { ShowPopup(false); }
    // The container exists and is active in the hierarchy (an inactive parent hides it).
    bool IsPopupShowing() const;
    // Replaces the message only; the buttons stay as configured.
    void UpdateMessage(const std::string& messageText);
    // Moves the dialog's own interface rectangle, and the container, to the front of their siblings.
    void PlaceOnTopOfUI();
    void PlacePopUpOnTopOfUI();

protected:
    void Awake() override;
};

}  // namespace kelv
