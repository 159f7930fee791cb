/*
 * Tests a ray against the box in the object's own space and reports the hit in world space; a ray
 * starting inside does not hit.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/physics/ShapeMath.h"

namespace kelv {

Bounds BoxCollider::GetBounds() const {
    return Bounds(mCenter, mSize).Transformed(GetTransform().GetLocalToWorldMatrix());
}

bool BoxCollider::Intersect(const Ray& ray, RaycastHit& hit) const {
    const Matrix4 toWorld = GetTransform().GetLocalToWorldMatrix();
    const LocalRay local = ToLocal(toWorld, ray);
    if (!local.valid) return false;
    const Bounds box(mCenter, mSize);
    if (box.Contains(local.origin)) return false;
    float t = 0.f;
    Vector3 localNormal;
    if (!SlabEnter(box, local.origin, local.direction, t, localNormal)) return false;
    // t comes from the local ray but is used unchanged on the world ray, so ToLocal must not
    // rescale it.
    hit.distance = t;
    hit.point = ray.GetPoint(t);
    hit.normal = NormalToWorld(toWorld, localNormal);
    return true;
}

}  // namespace kelv
