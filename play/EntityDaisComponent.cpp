/*
 * Controls the highlight disc through two wired objects: one is shown, hidden and coloured, the
 * other is moved and scaled. The colour needs the material that BuildSceneObjectConnections
 * fetches, while the other setters work without it.
 */
#include "play/EntityDaisComponent.h"

#include "core/ApplicationConstants.h"
#include "core/TransformUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

#include <algorithm>

namespace kelv {

using AC = ApplicationConstants;

EntityDaisComponent::~EntityDaisComponent() = default;

void EntityDaisComponent::Awake() { BuildSceneObjectConnections(); }

void EntityDaisComponent::Start() {
    // A second attempt, for a disc object that was not yet wired or had no renderer during Awake.
    if (!mSceneObjectConnectionsBuilt) BuildSceneObjectConnections();
}

void EntityDaisComponent::OnDestroy() { mDaisMaterial.reset(); }

// Can be called again after a failure, since the flag is set only once the renderer is found.
bool EntityDaisComponent::BuildSceneObjectConnections() {
    SceneObject* object = mDaisSceneObject.Get();
    if (!object) return false;
    auto* renderer = object->GetComponent<Renderer>();
    if (!renderer) return false;
    mDaisMaterial = renderer->GetMaterial();
    mSceneObjectConnectionsBuilt = true;
    return true;
}

// Moves this component's own transform, not the disc's, and limits the offset to the allowed
// range.
void EntityDaisComponent::SetDaisHeightOffset(float heightOffset) {
    TransformUtil::SetLocalY(&GetTransform(), Clamp(heightOffset, AC::HighlightHeightOffsetMinimum,
                                                    AC::HighlightHeightOffsetMaximum));
}

void EntityDaisComponent::ShowDais(bool show) {
    if (SceneObject* object = mDaisSceneObject.Get()) object->SetActive(show);
}

void EntityDaisComponent::SetDaisColor(const Color& color) {
    // A colour set before the material is fetched is dropped, not remembered.
    if (mDaisMaterial) mDaisMaterial->SetColor(color);
}

void EntityDaisComponent::SetDaisLocalPosition(const Vector3& position) {
    if (SceneObject* object = mDaisTransform.Get()) object->GetTransform().SetLocalPosition(position);
}

void EntityDaisComponent::SetDaisLocalScale(const Vector3& scale) {
    if (SceneObject* object = mDaisTransform.Get()) object->GetTransform().SetLocalScale(scale);
}

}  // namespace kelv
