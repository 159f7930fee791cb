/*
 * Collects the colliders that hold a point by testing each one in the current engine, with enabled
 * state and layer checked here because Collider2D::OverlapPoint ignores them.
 */
#include "platform/physics/Physics2D.h"

#include "platform/scene/Engine.h"

namespace kelv::Physics2D {

std::vector<Collider2D*> OverlapPointAll(const Vector2& point, LayerMask layerMask) {
    std::vector<Collider2D*> out;
    Engine* engine = Engine::Current();
    if (!engine) return out;
    for (Collider2D* collider : engine->FindObjectsOfType<Collider2D>()) {
        if (!collider->IsActiveAndEnabled() || collider->IsDestroyed()) continue;
        if (!Layers::IsInMask(collider->GetSceneObject(), layerMask)) continue;
        if (collider->OverlapPoint(point)) out.push_back(collider);
    }
    return out;
}

Collider2D* OverlapPoint(const Vector2& point, LayerMask layerMask) {
    const std::vector<Collider2D*> all = OverlapPointAll(point, layerMask);
    // No depth is compared: the first collider in list order wins.
    return all.empty() ? nullptr : all.front();
}

}  // namespace kelv::Physics2D
