/*
 * Does the geometry of a box kept as centre and half size. Growing and testing go through the min
 * and max corners, while Transformed works on centre and half size directly. The ray test narrows
 * a range of distances one axis at a time.
 */
#include "platform/render/Bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelv {

Bounds Bounds::FromMinMax(const Vector3& min, const Vector3& max) {
    Bounds b;
    b.center = (min + max) * 0.5f;
    b.extents = glm::abs(max - min) * 0.5f;
    return b;
}

// A default box is the single point at the origin, so a box grown from it keeps the origin inside.
void Bounds::Encapsulate(const Vector3& point) {
    *this = FromMinMax(glm::min(GetMin(), point), glm::max(GetMax(), point));
}

void Bounds::Encapsulate(const Bounds& other) {
    *this = FromMinMax(glm::min(GetMin(), other.GetMin()), glm::max(GetMax(), other.GetMax()));
}

bool Bounds::Contains(const Vector3& p) const {
    const Vector3 lo = GetMin(), hi = GetMax();
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y && p.z >= lo.z && p.z <= hi.z;
}

bool Bounds::Intersects(const Bounds& o) const {
    const Vector3 a0 = GetMin(), a1 = GetMax(), b0 = o.GetMin(), b1 = o.GetMax();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

bool Bounds::IntersectRay(const Ray& ray, float& distance) const {
    if (glm::length(ray.direction) == 0.f) return false;
    const Vector3 lo = GetMin(), hi = GetMax();
    float tNear = 0.f;
    float tFar = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        const float o = ray.origin[axis], d = ray.direction[axis];
        // A ray nearly parallel to this pair of faces hits only if it starts between them;
        // dividing by d could give infinities or NaN.
        if (std::fabs(d) < 1e-12f) {
            if (o < lo[axis] || o > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - o) / d;
        float t1 = (hi[axis] - o) / d;
        if (t0 > t1) std::swap(t0, t1);
        // From x = -3 along a unit +x, a box spanning -1..1 gives 2 and 4, so the ray enters at 2.
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return false;
    }
    distance = tNear;
    return true;
}

Bounds Bounds::Transformed(const Matrix4& m) const {
    // Arvo's method: the new extents are the absolute matrix applied to the old ones.
    const Vector3 c = Vector3(m * Vector4(center, 1.f));
    Vector3 e(0.f);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) e[row] += std::fabs(m[col][row]) * extents[col];
    }
    Bounds b;
    b.center = c;
    b.extents = e;
    return b;
}

}  // namespace kelv
