/*
 * Drives the trail renderer found on a wired scene object. Awake looks up the renderer and its
 * material, Start lays the first gradient from the material's colour, and the setters then clamp
 * their input and pass it on. A setter called before the lookup has succeeded does nothing and
 * does not keep the value for later.
 */
#include "play/EntityTrailComponent.h"

#include "core/ApplicationConstants.h"
#include "core/TransformUtil.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "platform/render/TrailRenderer.h"

namespace kelv {

using AC = ApplicationConstants;

EntityTrailComponent::~EntityTrailComponent() = default;

void EntityTrailComponent::Awake() { BuildSceneObjectConnections(); }

void EntityTrailComponent::Start() {
    // A second attempt for a trail object that was not ready during Awake.
    if (!mSceneObjectConnectionsBuilt) BuildSceneObjectConnections();
    if (mTrailMaterial) BuildTrailGradient(mTrailMaterial->GetColor());
}

void EntityTrailComponent::OnDestroy() { mTrailMaterial.reset(); }

bool EntityTrailComponent::BuildSceneObjectConnections() {
    SceneObject* object = mTrailSceneObject.Get();
    // Either early return leaves the built flag false, which is what lets Start try again.
    if (!object) return false;
    auto* trail = object->GetComponent<TrailRenderer>();
    if (!trail) return false;
    mTrailRenderer = trail->GetRef<TrailRenderer>();
    mTrailMaterial = trail->GetMaterial();
    mSceneObjectConnectionsBuilt = true;
    return true;
}

void EntityTrailComponent::SetTrailTimeToLive(float timeToLive) {
    if (TrailRenderer* trail = mTrailRenderer.Get()) {
        trail->SetTime(Clamp(timeToLive, AC::TrailTimeToLiveMinimum, AC::TrailTimeToLiveMaximum));
    }
}

void EntityTrailComponent::SetTrailWidth(float startWidth, float endWidth) {
    if (TrailRenderer* trail = mTrailRenderer.Get()) {
        trail->SetStartWidth(Clamp(startWidth, AC::TrailWidthMinimum, AC::TrailWidthMaximum));
        trail->SetEndWidth(Clamp(endWidth, AC::TrailWidthMinimum, AC::TrailWidthMaximum));
    }
}

void EntityTrailComponent::SetTrailHeightOffset(float heightOffset) {
    if (SceneObject* object = mTrailSceneObject.Get()) {
        TransformUtil::SetLocalY(&object->GetTransform(), Clamp(heightOffset, AC::TrailHeightOffsetMinimum,
                                                                AC::TrailHeightOffsetMaximum));
    }
}

void EntityTrailComponent::SetTrailColor(const Color& color) {
    if (!mTrailMaterial) return;
    // The colour goes to the material as well as the gradient, because Start reads it back from
    // there.
    mTrailMaterial->SetColor(color);
    BuildTrailGradient(color);
}

void EntityTrailComponent::BuildTrailGradient(const Color& color) {
    TrailRenderer* trail = mTrailRenderer.Get();
    if (!trail) return;
    Gradient gradient;
    // The colour holds to the halfway point, then blends to black. Alpha stays full to 0.4, drops
    // to a quarter at 0.6 and reaches zero at the end.
    gradient.SetKeys({{color, 0.f}, {color, 0.5f}, {Colors::Black, 1.f}},
                     {{1.f, 0.f}, {1.f, 0.4f}, {0.25f, 0.6f}, {0.f, 1.f}});
    trail->SetColorGradient(gradient);
}

void EntityTrailComponent::ShowTrail(bool show) {
    if (SceneObject* object = mTrailSceneObject.Get()) object->SetActive(show);
}

void EntityTrailComponent::ClearTrail() {
    if (TrailRenderer* trail = mTrailRenderer.Get()) trail->Clear();
}

}  // namespace kelv
