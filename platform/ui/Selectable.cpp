/*
 * Keeps no selection flag of its own: a widget is selected when the current EventSystem's selected
 * object is its scene object. Disabling it or making it non-interactable clears the selection only
 * if this object holds it, so another widget's selection survives.
 */
#include "platform/ui/Selectable.h"

#include "platform/ui/EventSystem.h"

namespace kelv {

void Selectable::SetInteractable(bool interactable) {
    mInteractable = interactable;
    // A widget that can no longer be used does not stay selected.
    if (!interactable && IsSelected()) {
        if (EventSystem* events = EventSystem::Current()) events->SetSelectedObject(nullptr);
    }
}

bool Selectable::IsSelected() const {
    const EventSystem* events = EventSystem::Current();
    return events && events->GetCurrentSelectedObject() == &GetSceneObject();
}

void Selectable::Select() {
    if (EventSystem* events = EventSystem::Current()) events->SetSelectedObject(&GetSceneObject());
}

void Selectable::OnDisable() {
    if (IsSelected()) {
        if (EventSystem* events = EventSystem::Current()) events->SetSelectedObject(nullptr);
    }
}

}  // namespace kelv
