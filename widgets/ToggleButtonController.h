#pragma once
// ToggleButtonController: an on/off pair of buttons (mute, show password). The scene binds the
// "on" button to OnOnButtonPressed and the "off" one to OnOffButtonPressed; a press that changes
// the state clicks (when set to), flips the state, shows the objects of the new state and raises
// OnToggleUpdate. Setting the state from code is silent. The objects of the stored state are shown
// when the component first updates.

#include "platform/input/Multicast.h"
#include "platform/scene/SceneObject.h"

#include <functional>
#include <vector>

namespace kelv {

class ToggleButtonController : public Component {
public:
    // The new state.
    using ToggleUpdateCallback = std::function<void(bool)>;

    // [SECTION] Wired by the scene
    std::vector<Ref<SceneObject>> mOffSceneObjectList;  // shown while off
    std::vector<Ref<SceneObject>> mOnSceneObjectList;   // shown while on
    bool mPlayAudioWhenHit = false;

    Multicast<bool> OnToggleUpdate;

    // [SECTION] State
    bool GetOn() const { return mOn; }
    // Stores the state and shows its objects: no sound, no OnToggleUpdate.
    void SetOn(bool on);
    bool GetPlayAudioWhenHit() const { return mPlayAudioWhenHit; }
    void SetPlayAudioWhenHit(bool play) { mPlayAudioWhenHit = play; }

    // Every button in the component's subtree, inactive ones included.
    void SetButtonsInteractable(bool interactable);

    // [SECTION] Bound to the buttons
    // Toggles when the state is off; when already on only shows the "on" objects again.
    void OnOnButtonPressed();
    // Toggles when the state is on; when already off only shows the "off" objects again.
    void OnOffButtonPressed();

protected:
    void Start() override { ShowStateObjects(); }

private:
    void Toggle();
    void ShowStateObjects();

    bool mOn = false;
};

}  // namespace kelv
