#pragma once
// Selectable: the base of the widgets a user operates (button, toggle, slider, input field,
// drop-down). A press on an interactable one makes it the EventSystem's selected object; a press
// anywhere else (a non-interactable widget, a plain image, nothing) clears the selection.
// A widget that is not interactable ignores presses, clicks and drags.

#include "platform/scene/SceneObject.h"

namespace kelv {

class Selectable : public Component {
public:
    bool IsInteractable() const { return mInteractable; }
    void SetInteractable(bool interactable);
    // Interactable, and active and enabled in the scene: what input handling asks.
    bool CanInteract() const { return mInteractable && IsActiveAndEnabled() && !IsDestroyed(); }

    // This object is the current EventSystem's selected object.
    bool IsSelected() const;
    // Makes this object the selected one (nothing without an EventSystem).
    void Select();

    // Called by the EventSystem when the selection moves to or away from this object.
    virtual void OnSelect() {}
    virtual void OnDeselect() {}

protected:
    void OnDisable() override;

private:
    bool mInteractable = true;
};

}  // namespace kelv
