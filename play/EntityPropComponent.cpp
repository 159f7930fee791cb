/*
 * Puts a prop's object at its place in the scene, once. Start places it, and Update does so on a
 * later frame if no prop was bound at Start.
 */
#include "play/EntityPropComponent.h"

#include "play/EntityProp.h"
#include "play/VisualizationConversion.h"

namespace kelv {

namespace {

void PlaceAt(Transform& transform, const Vector3& position, float yaw) {
    transform.SetPosition(position);
    transform.SetEulerAngles(Vector3(0.f, yaw, 0.f));
}

}  // namespace

void EntityPropComponent::PlaceProp() {
    EntityProp* prop = mEntityProp;
    if (!prop) return;
    // Set only after a prop was found, so Update keeps trying until one is bound. A missing model
    // does not cause another try.
    mPropIsPlaced = true;
    if (SceneObject* model = prop->mActiveModel.Get()) {
        model->SetActive(prop->mVisible);
        model->GetTransform().SetLocalScale(VisualizationConversion::mFBXModelImportScalingFactorVector);
    }
    // Radians to degrees with the sign turned: 1.5708 gives about -90.
    const float yaw = -57.29578f * prop->m3DRotationInRadians;
    const float f = VisualizationConversion::mFieldGlobalSpace2DTo3DFactor;
    switch (prop->GetPlacement()) {
        case EntityProp::PlacementEnum::Field:
            PlaceAt(GetTransform(), WorldPositionOf(prop->m2DVisualPosition, prop->m3DElevation), yaw);
            break;
        case EntityProp::PlacementEnum::World:
            // World placement scales the 2D values directly and mirrors x, without
            // WorldPositionOf.
            PlaceAt(
                GetTransform(),
                Vector3(-f * prop->m2DVisualPosition.x, prop->m3DElevation, f * prop->m2DVisualPosition.y),
                yaw);
            break;
        default:
            // The origin placement ignores the prop's position, elevation and rotation.
            PlaceAt(GetTransform(), Vector3(0.f), 0.f);
            break;
    }
}

void EntityPropComponent::Update() {
    EmissiveColorFixUpdate();
    if (!mPropIsPlaced) PlaceProp();
}

}  // namespace kelv
