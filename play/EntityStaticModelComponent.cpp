/*
 * Places a static model once, from Start or, if no model was set by then, from the first Update
 * that finds one.
 */
#include "play/EntityStaticModelComponent.h"

#include "play/EntityProp.h"
#include "play/VisualizationConversion.h"

namespace kelv {

namespace {

void PlaceAt(Transform& transform, const Vector3& position, float yaw) {
    transform.SetPosition(position);
    transform.SetEulerAngles(Vector3(0.f, yaw, 0.f));
}

void SetModelActive(SceneObject* model, bool active) {
    // Calls SetActive only when the state really changes.
    if (model && model->IsActiveSelf() != active) model->SetActive(active);
}

}  // namespace

void EntityStaticModelComponent::PlaceStaticModel() {
    EntityProp* model = mEntityStaticModel;
    if (!model) return;
    // Set only after the null check, so Update keeps trying until a model is assigned.
    mStaticModelIsPlaced = true;
    if (SceneObject* object = model->mActiveModel.Get()) {
        SetModelActive(object, model->mVisible);
        object->GetTransform().SetLocalScale(VisualizationConversion::mFBXModelImportScalingFactorVector);
    }
    // Moves the component's own transform, not the model object's.
    PlaceAt(GetTransform(), Vector3(0.f), 0.f);
}

void EntityStaticModelComponent::Update() {
    EmissiveColorFixUpdate();
    if (!mStaticModelIsPlaced) PlaceStaticModel();
}

}  // namespace kelv
