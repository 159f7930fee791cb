/*
 * Tests the sphere in world space, not in the object's, because it stays round under uneven scale
 * and SphereEnter needs the ray's unit direction.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/physics/ShapeMath.h"

#include <algorithm>
#include <cmath>

namespace kelv {

// A radius that is not finite becomes 0, which Intersect treats as a miss.
void SphereCollider::SetRadius(float radius) { mRadius = std::isfinite(radius) ? std::fabs(radius) : 0.f; }

Vector3 SphereCollider::GetWorldCenter() const { return GetTransform().TransformPoint(mCenter); }

float SphereCollider::GetWorldRadius() const {
    const Vector3 s = glm::abs(GetTransform().GetLossyScale());
    // Mirroring does not matter: radius 0.5 under scale (1, -3, 2) gives 1.5.
    return mRadius * std::max({s.x, s.y, s.z});
}

// Bounds takes the full size, hence the diameter.
Bounds SphereCollider::GetBounds() const { return Bounds(GetWorldCenter(), Vector3(2.f * GetWorldRadius())); }

bool SphereCollider::Intersect(const Ray& ray, RaycastHit& hit) const {
    const Vector3 c = GetWorldCenter();
    const float r = GetWorldRadius();
    float t = 0.f;
    if (!(r > 0.f) || !SphereEnter(c, r, ray.origin, ray.direction, t)) return false;
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = Normalized(hit.point - c);
    return true;
}

}  // namespace kelv
