/*
 * Holds the ray arithmetic the colliders share. ToLocal and NormalToWorld carry a ray into an
 * object's space and a normal back out, while SlabEnter and SphereEnter find where a ray enters a
 * shape from outside. The two tests write their outputs only when they return true.
 */
#include "platform/physics/ShapeMath.h"

#include <cmath>
#include <limits>

namespace kelv {

LocalRay ToLocal(const Matrix4& localToWorld, const Ray& worldRay) {
    LocalRay out;
    const float det = glm::determinant(glm::mat3(localToWorld));
    if (!(std::fabs(det) > 1e-12f) || !std::isfinite(det)) return out;
    const Matrix4 inverse = glm::inverse(localToWorld);
    out.origin = Vector3(inverse * Vector4(worldRay.origin, 1.f));
    // The direction is deliberately not normalised: under a scale of 2 it has length 0.5, so a
    // point 10 away in the world is 5 away locally and still has t = 10.
    out.direction = glm::mat3(inverse) * worldRay.direction;
    out.valid = true;
    return out;
}

Vector3 NormalToWorld(const Matrix4& localToWorld, const Vector3& localNormal) {
    // The inverse transpose keeps normals perpendicular to their surface under uneven scale.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(localToWorld)));
    return Normalized(normalMatrix * localNormal);
}

bool SlabEnter(const Bounds& box, const Vector3& origin, const Vector3& direction, float& t,
               Vector3& normal) {
    const Vector3 lo = box.GetMin(), hi = box.GetMax();
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    float enterSign = 0.f;
    for (int axis = 0; axis < 3; ++axis) {
        const float o = origin[axis], d = direction[axis];
        // A ray parallel to this pair of faces never crosses them, so it either lies between them
        // or misses.
        if (std::fabs(d) < 1e-12f) {
            if (o < lo[axis] || o > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - o) / d, t1 = (hi[axis] - o) / d;
        float sign = -1.f;  // entering through the low face
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1.f;
        }
        // The last slab entered decides the face. For a box from -1 to 1 and a ray from x = -5
        // along +x, t0 is 4, t1 is 6 and the normal is -x.
        if (t0 > tNear) {
            tNear = t0;
            enterAxis = axis;
            enterSign = sign;
        }
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return false;
    }
    if (enterAxis < 0 || tNear < 0.f) return false;  // inside, or the box is behind
    t = tNear;
    normal = Vector3(0.f);
    normal[enterAxis] = enterSign;
    return true;
}

bool SphereEnter(const Vector3& center, float radius, const Vector3& origin, const Vector3& direction,
                 float& t) {
    const Vector3 oc = origin - center;
    const float c = glm::dot(oc, oc) - radius * radius;
    if (c <= 0.f) return false;  // starts inside
    const float b = glm::dot(oc, direction);
    // The quadratic is solved with a leading coefficient of 1, so the direction must have unit
    // length. With the centre 10 ahead and radius 2, c is 96, b is -10, disc is 4 and the hit is
    // at 8.
    const float disc = b * b - c;
    if (disc < 0.f) return false;
    const float hit = -b - std::sqrt(disc);
    if (hit < 0.f) return false;
    t = hit;
    return true;
}

}  // namespace kelv
