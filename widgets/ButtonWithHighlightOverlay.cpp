/*
 * Keeps the flag and switches the listed objects to match it.
 */
#include "widgets/ButtonWithHighlightOverlay.h"

namespace kelv {

void ButtonWithHighlightOverlay::SetHighlighted(bool highlighted) {
    // Stored even with no objects, for Start to apply.
    mHighlighted = highlighted;
    for (const Ref<SceneObject>& object : mHighlightSceneObjects) {
        if (SceneObject* o = object.Get()) o->SetActive(highlighted);
    }
}

}  // namespace kelv
