/*
 * Both button handlers and SetOn end in ShowStateObjects, which derives what is active from mOn;
 * only Toggle plays the sound and notifies subscribers.
 */
#include "widgets/ToggleButtonController.h"

#include "platform/ui/Button.h"
#include "widgets/ButtonClickSound.h"

namespace kelv {

void ToggleButtonController::SetOn(bool on) {
    mOn = on;
    ShowStateObjects();
}

void ToggleButtonController::SetButtonsInteractable(bool interactable) {
    for (Button* button : GetSceneObject().GetComponentsInChildren<Button>(true)) {
        button->SetInteractable(interactable);
    }
}

void ToggleButtonController::OnOnButtonPressed() {
    if (mOn) {
        ShowStateObjects();
    } else {
        Toggle();
    }
}

void ToggleButtonController::OnOffButtonPressed() {
    if (mOn) {
        Toggle();
    } else {
        ShowStateObjects();
    }
}

void ToggleButtonController::Toggle() {
    if (mPlayAudioWhenHit) ButtonClickSound::Play(SoundManager::GUIEffect::ButtonPress03);
    mOn = !mOn;
    ShowStateObjects();
    // Raised last, so a handler that calls GetOn or looks at the objects finds the new state.
    OnToggleUpdate.Invoke(mOn);
}

// The off list goes first, so an object in both lists ends up following the on list.
void ToggleButtonController::ShowStateObjects() {
    for (const Ref<SceneObject>& object : mOffSceneObjectList) {
        if (SceneObject* o = object.Get()) o->SetActive(!mOn);
    }
    for (const Ref<SceneObject>& object : mOnSceneObjectList) {
        if (SceneObject* o = object.Get()) o->SetActive(mOn);
    }
}

}  // namespace kelv
