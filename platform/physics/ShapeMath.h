#pragma once
// Ray tests shared by the colliders. Rays carried into an object's space keep their world
// parameter: a point at t in local space is the world point at distance t along the unit ray.

#include "platform/render/Bounds.h"
#include "platform/render/Ray.h"

namespace kelv {

struct LocalRay {
    Vector3 origin{0.f};
    Vector3 direction{0.f};  // not unit length (scale), but t matches the world distance
    bool valid = false;      // false when the matrix cannot be inverted (a zero scale)
};

LocalRay ToLocal(const Matrix4& localToWorld, const Ray& worldRay);
// A normal of the object's space into the world (unit length).
Vector3 NormalToWorld(const Matrix4& localToWorld, const Vector3& localNormal);
// Where the ray enters the box from outside (t >= 0), with the normal of the face it enters by.
bool SlabEnter(const Bounds& box, const Vector3& origin, const Vector3& direction, float& t, Vector3& normal);
// The nearest t >= 0 where a ray from outside meets a sphere.
bool SphereEnter(const Vector3& center, float radius, const Vector3& origin, const Vector3& direction,
                 float& t);

}  // namespace kelv
