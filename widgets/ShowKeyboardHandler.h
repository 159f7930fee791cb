#pragma once
// ShowKeyboardHandler: on two Android versions (API levels 27 and 28) the on-screen keyboard does
// not come up by itself for a text field, so while a listed field is being edited this opens it,
// and opens it once more 1.5 s later (the first request is often swallowed). Everywhere else it
// does nothing: force mode is decided from the operating-system description at the first update.

#include "platform/scene/SceneObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/TouchScreenKeyboard.h"

#include <memory>
#include <string_view>
#include <vector>

namespace kelv {

class ShowKeyboardHandler : public Component {
public:
    static constexpr float kInitialReviewCountdownSeconds = 1.f;
    static constexpr float kReopenDelaySeconds = 1.5f;

    // [SECTION] Wired by the scene
    std::vector<Ref<InputField>> mInputFields;

    // [SECTION] State
    bool IsForcingKeyboardToOpen() const { return mForceKeyboardToOpen; }
    // The keyboard this handler opened and still takes as open, or nullptr.
    const std::shared_ptr<TouchScreenKeyboard>& GetTouchScreenKeyboard() const {
        return mTouchScreenKeyboard;
    }
    // Whether the description names one of the two systems that need the help.
    static bool NeedsForcedKeyboard(std::string_view operatingSystem);

protected:
    void Start() override;
    void Update() override;

private:
    std::shared_ptr<TouchScreenKeyboard> mTouchScreenKeyboard;
    float mReviewCountdown = kInitialReviewCountdownSeconds;
    int mCallOpenKeyboardAgainCount = 0;
    bool mForceKeyboardToOpen = false;
};

}  // namespace kelv
