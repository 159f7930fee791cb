/*
 * Reads and writes an object's layer through an ObjectLayer component, which Set adds the first
 * time an object needs a layer other than Default.
 */
#include "platform/render/Layers.h"

namespace kelv::Layers {

int Of(const SceneObject& object) {
    const ObjectLayer* holder = object.GetComponent<ObjectLayer>();
    return holder ? holder->GetLayer() : Default;
}

bool Set(SceneObject& object, int layer) {
    if (layer < 0 || layer >= kCount) return false;
    ObjectLayer* holder = object.GetComponent<ObjectLayer>();
    if (!holder) {
        if (layer == Default) return true;
        holder = object.AddComponent<ObjectLayer>();
        if (!holder) return false;  // the object is being destroyed
    }
    holder->SetLayer(layer);
    return true;
}

bool SetRecursively(SceneObject& object, int layer) {
    // A layer out of range is refused here, before any child is touched.
    if (!Set(object, layer)) return false;
    Transform& t = object.GetTransform();
    for (size_t i = 0; i < t.GetChildCount(); ++i) SetRecursively(t.GetChild(i)->GetSceneObject(), layer);
    return true;
}

// Layer 2 gives the bit 4, so the mask 5 (layers 0 and 2) matches it.
bool IsInMask(const SceneObject& object, LayerMask mask) { return (MaskOf(Of(object)) & mask) != 0; }

}  // namespace kelv::Layers
