#pragma once
// ModalProgressThreeStatePopUpController: the progress dialog — the message dialog with a
// percentage text and a fill bar (a download, an upload). Configured and shown like
// ModalThreeStatePopUpController; UpdatePercentage moves the readout and the bar. Parts wired by
// the scene, each may be absent. Hides itself (at 0 %) when it is created. Main thread only.

#include "platform/scene/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <functional>
#include <string>
#include <string_view>

namespace kelv {

class ModalProgressThreeStatePopUpController : public Component {
public:
    using Action = std::function<void()>;

    static constexpr std::string_view DefaultPercentageFormat = "{0}%";

    // [SECTION] Parts wired by the scene
    Ref<SceneObject> mPopupContainer;
    Ref<Text> mMessageText;
    Ref<SceneObject> mButtonBackground;
    Ref<SceneObject> mState1ButtonContainer;
    Ref<SceneObject> mState2ButtonContainer;
    Ref<SceneObject> mState3ButtonContainer;
    Ref<Button> mState1Button;
    Ref<Button> mState2Button;
    Ref<Button> mState3Button;
    Ref<Text> mState1ButtonText;
    Ref<Text> mState2ButtonText;
    Ref<Text> mState3ButtonText;
    Ref<Text> mPercentageText;
    Ref<Image> mPercentageImage;  // its fill amount shows the progress

    std::string mState1ButtonLabel = "<Label1>";
    std::string mState2ButtonLabel = "<Label2>";
    std::string mState3ButtonLabel = "<Label3>";
    // One placeholder, "{0}", for the whole percentage.
    std::string mPercentageFormatWithOneParameter{DefaultPercentageFormat};

    // [SECTION] Operations
    // As the message dialog's, with the percentage format second (blank: "{0}%"); shows 0 %.
    void ConfigurePopup(const std::string& messageText, const std::string& percentageFormatWithOneParameter,
                        Action state1Action, const std::string& state1ButtonLabel, Action state2Action,
                        const std::string& state2ButtonLabel, Action state3Action,
                        const std::string& state3ButtonLabel);
    void ShowPopup(bool show);
    void ClosePopup() { ShowPopup(false); }
    bool IsPopupShowing() const;
    void UpdateMessage(const std::string& messageText);
    // The progress, 0..1 (clamped; not a number counts as 0): the readout shows the nearest whole
    // percentage (halfway to the even one, in single precision) and the bar fills to it.
    void UpdatePercentage(float percentageComplete);
    void PlaceOnTopOfUI();
    void PlacePopUpOnTopOfUI();

protected:
    void Awake() override;
};

}  // namespace kelv
