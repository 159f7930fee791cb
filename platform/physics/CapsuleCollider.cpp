/*
 * Treats the capsule as all points within a radius of a world-space segment. GetWorldShape derives
 * the segment and radius from the transform, and both the bounds and the ray test start from it.
 * Intersect takes the nearer of the side and cap hits, with best at -1 while there is none.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/physics/ShapeMath.h"

#include <algorithm>
#include <cmath>

namespace kelv {

namespace {
// An infinite or NaN value becomes 0, and a radius of 0 makes Intersect report no hit.
float NonNegative(float v) { return std::isfinite(v) ? std::fabs(v) : 0.f; }

Vector3 ClosestOnSegment(const Vector3& a, const Vector3& b, const Vector3& p) {
    const Vector3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.f ? Clamp01(glm::dot(p - a, ab) / len2) : 0.f;
    return a + ab * t;
}
}  // namespace

void CapsuleCollider::SetRadius(float radius) { mRadius = NonNegative(radius); }
void CapsuleCollider::SetHeight(float height) { mHeight = NonNegative(height); }

void CapsuleCollider::GetWorldShape(Vector3& a, Vector3& b, float& radius) const {
    const Transform& t = GetTransform();
    const Vector3 s = glm::abs(t.GetLossyScale());
    const int axis = static_cast<int>(mDirection);
    // The radius follows the larger scale across the axis. With axis 1, scale (2, 3, 1), radius
    // 0.5 and height 4, it becomes 1 and half is 4 * 3 * 0.5 - 1 = 5. A height below the diameter
    // clamps half to 0, leaving a sphere.
    const float other = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    radius = mRadius * other;
    const float half = std::max(mHeight * s[axis] * 0.5f - radius, 0.f);
    Vector3 local(0.f);
    local[axis] = 1.f;
    const Vector3 along = Normalized(t.GetRotation() * local);
    const Vector3 c = t.TransformPoint(mCenter);
    a = c - along * half;
    b = c + along * half;
}

Bounds CapsuleCollider::GetBounds() const {
    Vector3 a, b;
    float r;
    GetWorldShape(a, b, r);
    Bounds box = Bounds::FromMinMax(glm::min(a, b), glm::max(a, b));
    box.extents += Vector3(r);
    return box;
}

bool CapsuleCollider::Intersect(const Ray& ray, RaycastHit& hit) const {
    Vector3 a, b;
    float r;
    GetWorldShape(a, b, r);
    if (!(r > 0.f)) return false;
    const Vector3& o = ray.origin;
    const Vector3& d = ray.direction;
    if (glm::length(o - ClosestOnSegment(a, b, o)) <= r) return false;  // starts inside

    float best = -1.f;
    // The side: the infinite cylinder around the segment, kept between the ends.
    const Vector3 ba = b - a, oa = o - a;
    const float baba = glm::dot(ba, ba);
    if (baba > 1e-12f) {
        const float bard = glm::dot(ba, d), baoa = glm::dot(ba, oa);
        // This form of the quadratic needs a unit-length d. qa nears 0 when the ray runs along the
        // axis, and then only the caps can be hit.
        const float qa = baba - bard * bard;
        const float qb = baba * glm::dot(d, oa) - baoa * bard;
        const float qc = baba * glm::dot(oa, oa) - baoa * baoa - r * r * baba;
        const float h = qb * qb - qa * qc;
        if (qa > 1e-9f && h >= 0.f) {
            const float t = (-qb - std::sqrt(h)) / qa;
            // y is the position along the segment scaled by the segment's squared length, hence
            // the range 0 to baba.
            const float y = baoa + t * bard;
            if (t >= 0.f && y > 0.f && y < baba) best = t;
        }
    }
    // The caps.
    for (const Vector3& end : {a, b}) {
        float t = 0.f;
        if (SphereEnter(end, r, o, d, t) && (best < 0.f || t < best)) {
            const Vector3 p = o + d * t;
            // Only the outer half of each end sphere is surface; the inner half lies in the side.
            if (glm::length(p - ClosestOnSegment(a, b, p)) >= r * 0.999f) best = t;
        }
    }
    if (best < 0.f) return false;
    hit.distance = best;
    hit.point = ray.GetPoint(best);
    hit.normal = Normalized(hit.point - ClosestOnSegment(a, b, hit.point));
    return true;
}

}  // namespace kelv
