/*
 * Places the field box at the origin and scales its model, retrying on each update until a box is
 * bound.
 */
#include "play/EntityBoxComponent.h"

#include "play/EntityBox.h"
#include "play/VisualizationConversion.h"

namespace kelv {

namespace {

void PlaceAt(Transform& transform, const Vector3& position, float yaw) {
    transform.SetPosition(position);
    transform.SetEulerAngles(Vector3(0.f, yaw, 0.f));
}

void SetModelActive(SceneObject* model, bool active) {
    if (model && model->IsActiveSelf() != active) model->SetActive(active);
}

}  // namespace

void EntityBoxComponent::PlaceBox() {
    EntityBox* box = mEntityBox;
    if (!box) return;
    // Set even when there is no model yet, so a model attached later is scaled only if PlaceBox is
    // called again.
    mBoxIsPlaced = true;
    if (SceneObject* model = box->mActiveModel.Get()) {
        SetModelActive(model, box->mVisible);
        model->GetTransform().SetLocalScale(VisualizationConversion::mFBXModelImportScalingFactorVector);
    }
    PlaceAt(GetTransform(), Vector3(0.f), 0.f);
}

void EntityBoxComponent::Update() {
    EmissiveColorFixUpdate();
    if (!mBoxIsPlaced) PlaceBox();
}

}  // namespace kelv
