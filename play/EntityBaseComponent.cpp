/*
 * Converts play points to world positions and runs two countdown repairs on a registered model.
 * Registering an object starts its countdown, and the matching update method must then be called
 * once per frame by the derived component.
 */
#include "play/EntityBaseComponent.h"

#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshRenderer.h"
#include "play/GameModelManager.h"
#include "play/VisualizationConversion.h"

namespace kelv {

// The offset from the play's centre is scaled and added to the field's start, then x is mirrored.
// With s = (0, 10), c = (50, 50) and f = 0.5, the point (60, 70) gives x = -5 and z = 20.
Vector3 EntityBaseComponent::WorldPositionOf(const Vector2& q, float height) {
    const Vector2& s = VisualizationConversion::mAnchorFieldStartingPosition;
    const Vector2& c = VisualizationConversion::mAnchorCenterOfPlay;
    const float f = VisualizationConversion::mFieldGlobalSpace2DTo3DFactor;
    return Vector3(-(s.x + f * (q.x - c.x)), height, s.y + f * (q.y - c.y));
}

// Null drops the collider, after which the updates do nothing.
void EntityBaseComponent::RegisterAndFixMeshCollider(MeshCollider* meshCollider) {
    mMeshCollider = meshCollider ? meshCollider->GetRef<MeshCollider>() : Ref<MeshCollider>();
    if (meshCollider) mNumUpdatesToSkipBeforeFixingCollider = 4;
}

void EntityBaseComponent::RegisterAndFixEmissiveColor(SceneObject* modelObject) {
    mMeshRendererTopLevel = modelObject ? modelObject->GetRef() : Ref<SceneObject>();
    if (modelObject) mNumUpdatesToSkipBeforeFixingEmissiveColor = 2;
}

void EntityBaseComponent::MeshColliderFixUpdate() {
    if (!mMeshCollider) return;
    // Tested before the countdown, so the collider stays off until the next update: after
    // registering, the fourth call disables it and the fifth enables it.
    if (mReactivateMeshCollider) {
        ActivateMeshCollider();
        mReactivateMeshCollider = false;
    }
    if (mNumUpdatesToSkipBeforeFixingCollider > 0 && --mNumUpdatesToSkipBeforeFixingCollider == 0) {
        DeactivateMeshCollider();
        mReactivateMeshCollider = true;
    }
}

void EntityBaseComponent::EmissiveColorFixUpdate() {
    if (!mMeshRendererTopLevel) return;
    // The flag starts out true, so the first call with a model already switches emission off; the
    // countdown of 2 then repeats that on the third call.
    if (mFixEmissiveColor) {
        SetEmissiveColorToOff();
        mFixEmissiveColor = false;
    }
    if (mNumUpdatesToSkipBeforeFixingEmissiveColor > 0 && --mNumUpdatesToSkipBeforeFixingEmissiveColor == 0) {
        mFixEmissiveColor = true;
    }
}

void EntityBaseComponent::ActivateMeshCollider() {
    if (MeshCollider* collider = mMeshCollider.Get()) collider->SetEnabled(true);
}

void EntityBaseComponent::DeactivateMeshCollider() {
    if (MeshCollider* collider = mMeshCollider.Get()) collider->SetEnabled(false);
}

void EntityBaseComponent::SetEmissiveColorToOff() {
    SceneObject* top = mMeshRendererTopLevel.Get();
    if (!top) return;
    // The object's own renderer comes first in the list, then every one below it.
    for (MeshRenderer* renderer : top->GetComponentsInChildren<MeshRenderer>(true)) {
        MaterialUtil::SetEmissiveColorToOff(renderer);
    }
}

}  // namespace kelv
