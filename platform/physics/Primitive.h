#pragma once
// Primitive objects with their colliders, as the engine makes them: a cube gets a BoxCollider, a
// sphere a SphereCollider, a capsule and a cylinder a CapsuleCollider, a plane, quad and disc a
// MeshCollider of their mesh.

#include "platform/render/Primitives.h"

namespace kelv {

class SceneObject;
class Transform;

// The object of Primitives::CreateObject plus its collider; nullptr when the engine refuses new
// objects.
SceneObject* CreatePrimitive(PrimitiveType type, Transform* parent = nullptr);

}  // namespace kelv
