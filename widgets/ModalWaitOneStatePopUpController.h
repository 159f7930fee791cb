#pragma once
// ModalWaitOneStatePopUpController: the wait dialog — a message ("Signing in...") and at most one
// button. Configured and shown like ModalThreeStatePopUpController; without an action it has no
// button and only its caller can close it. Parts wired by the scene, each may be absent. Hides
// itself when it is created. Main thread only.

#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

#include <functional>
#include <string>

namespace kelv {

class ModalWaitOneStatePopUpController : public Component {
public:
    using Action = std::function<void()>;

    // [SECTION] Parts wired by the scene
    Ref<SceneObject> mPopUpContainer;
    Ref<Text> mMessageText;
    Ref<SceneObject> mButtonBackground;
    Ref<SceneObject> mState1ButtonContainer;
    Ref<Button> mState1Button;
    Ref<Text> mState1ButtonText;

    std::string mState1ButtonLabel = "<Label1>";

    // [SECTION] Operations
    void ConfigurePopup(const std::string& messageText, Action state1Action,
                        const std::string& state1ButtonLabel);
    void ShowPopup(bool show);
    void ClosePopup() { ShowPopup(false); }
    bool IsPopupShowing() const;
    void UpdateMessage(const std::string& messageText);
    void PlaceOnTopOfUI();
    void PlacePopUpOnTopOfUI();

protected:
    void Awake() override;
};

}  // namespace kelv
