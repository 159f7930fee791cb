/*
 * Screens the ray and the range before a shape's Intersect sees them, and puts the collider on the
 * hit afterwards, so a shape fills in only distance, point, normal and triangle.
 */
#include "platform/physics/Collider.h"

#include <cmath>

namespace kelv {

SceneObject* RaycastHit::GetSceneObject() const { return collider ? &collider->GetSceneObject() : nullptr; }
Transform* RaycastHit::GetTransform() const { return collider ? &collider->GetTransform() : nullptr; }

bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (!(maxDistance >= 0.f)) return false;  // negative or not a number
    const float length = glm::length(ray.direction);
    if (!(length > 0.f) || !std::isfinite(length)) return false;
    const Ray unit(ray.origin, ray.direction);  // normalised again: callers may build rays by hand
    RaycastHit candidate;
    if (!Intersect(unit, candidate) || candidate.distance > maxDistance || !std::isfinite(candidate.distance))
        return false;
    candidate.collider = const_cast<Collider*>(this);
    // The caller's hit is written only here, so a miss leaves it untouched.
    hit = candidate;
    return true;
}

}  // namespace kelv
