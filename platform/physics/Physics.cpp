/*
 * Gathers hits by asking each collider of the current engine in turn, then sorts them by distance.
 * Both single-hit forms go through RaycastAll and take its front, so filtering and tie-breaking
 * are the same for all three.
 */
#include "platform/physics/Physics.h"

#include "platform/scene/Engine.h"

#include <algorithm>

namespace kelv::Physics {

std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, LayerMask layerMask) {
    std::vector<RaycastHit> hits;
    Engine* engine = Engine::Current();
    if (!engine) return hits;
    for (Collider* collider : engine->FindObjectsOfType<Collider>()) {
        // Collider::Raycast ignores the enabled state and the layer, so both have to be checked
        // here.
        if (!collider->IsActiveAndEnabled() || collider->IsDestroyed()) continue;
        if (!Layers::IsInMask(collider->GetSceneObject(), layerMask)) continue;
        RaycastHit hit;
        if (collider->Raycast(ray, hit, maxDistance)) hits.push_back(hit);
    }
    // Stable: equal distances keep creation order, so a tap picks the same object every time.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask layerMask) {
    const std::vector<RaycastHit> hits = RaycastAll(ray, maxDistance, layerMask);
    // On a miss the caller's hit keeps its old contents.
    if (hits.empty()) return false;
    hit = hits.front();
    return true;
}

bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance,
             LayerMask layerMask) {
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask);
}

}  // namespace kelv::Physics
