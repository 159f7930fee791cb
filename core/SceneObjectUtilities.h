#pragma once
// Look-ups over the scene-object tree.

#include "platform/scene/SceneObject.h"

namespace kelv {

class SceneObjectUtilities {
public:
    SceneObjectUtilities() = delete;

    // The object itself when it carries a T component, else its nearest ancestor that does;
    // nullptr when none does or the object is missing. Inactive objects count too.
    template <class T>
    static SceneObject* FindClosestAncestorWithComponentType(SceneObject* sceneObject) {
        for (SceneObject* o = sceneObject; o;) {
            if (o->GetComponent<T>()) return o;
            Transform* parent = o->GetTransform().GetParent();
            o = parent ? &parent->GetSceneObject() : nullptr;
        }
        return nullptr;
    }
};

}  // namespace kelv
