#pragma once
// The base of the 3D colliders: a shape on its object that ray casts can hit. The shape follows the
// object's pose (position, rotation and scale). A collider is tested while it is enabled and its
// object is active.
//
// Like the engine's physics, a ray that starts inside a box, sphere or capsule does not hit it, and
// a mesh is hit only on the front of its triangles (see Mesh for which side that is).

#include "platform/render/Bounds.h"
#include "platform/render/Ray.h"
#include "platform/scene/SceneObject.h"

#include <limits>

namespace kelv {

class Collider;

struct RaycastHit {
    Collider* collider = nullptr;  // valid until the end of the frame
    Vector3 point{0.f};
    Vector3 normal{0.f};  // unit length, facing the ray
    float distance = 0.f;
    int triangleIndex = -1;  // mesh colliders: the triangle hit, over all sub-meshes

    SceneObject* GetSceneObject() const;
    Transform* GetTransform() const;
};

class Collider : public Component {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // This collider alone (layers and the enabled flag do not matter here). False for a miss, a
    // ray without direction, or a hit farther than `maxDistance`.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity) const;
    // The world box around the shape.
    virtual Bounds GetBounds() const = 0;

protected:
    // `ray.direction` has unit length; answer the nearest hit at distance >= 0.
    virtual bool Intersect(const Ray& ray, RaycastHit& hit) const = 0;
};

}  // namespace kelv
