#pragma once
// An axis-aligned box: what renderers and colliders report as their extent, and what culling and
// the ray tests check first.

#include "platform/math/Math.h"
#include "platform/render/Ray.h"

namespace kelv {

struct Bounds {
    Vector3 center{0.f};
    Vector3 extents{0.f};  // half the size; never negative

    Bounds() = default;
    Bounds(const Vector3& center_, const Vector3& size) : center(center_), extents(glm::abs(size) * 0.5f) {}
    static Bounds FromMinMax(const Vector3& min, const Vector3& max);

    Vector3 GetSize() const { return extents * 2.f; }
    Vector3 GetMin() const { return center - extents; }
    Vector3 GetMax() const { return center + extents; }

    // Grows to hold the point or the other box.
    void Encapsulate(const Vector3& point);
    void Encapsulate(const Bounds& other);
    bool Contains(const Vector3& point) const;  // surface included
    bool Intersects(const Bounds& other) const;
    // The distance along the ray to where it enters the box (0 when it starts inside); false when
    // it misses or the ray has no direction.
    bool IntersectRay(const Ray& ray, float& distance) const;
    // The box around this box carried through the matrix (all eight corners).
    Bounds Transformed(const Matrix4& matrix) const;

    bool operator==(const Bounds&) const = default;
};

}  // namespace kelv
