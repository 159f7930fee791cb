#pragma once
// The built-in shapes, in the usual sizes: a cube of side 1, a sphere of diameter 1, a cylinder
// and a capsule of height 2 and diameter 1 standing on y, a 10 x 10 plane and a disc of diameter 1
// lying in x-z facing up, and a 1 x 1 quad in x-y facing -z (towards a camera that looks along
// +z). All are centred on their origin.

#include "platform/render/Mesh.h"

#include <memory>

namespace kelv {

class SceneObject;
class Transform;

enum class PrimitiveType {
    Sphere = 0,
    Capsule,
    Cylinder,
    Cube,
    Plane,
    Quad,
    Disc,
    Count,  // stays last
};

// "Sphere", "Capsule", ...: the name of the objects CreateObject makes.
const char* PrimitiveTypeName(PrimitiveType type);

namespace Primitives {
// The shape's mesh, made once and shared by every caller: do not change it (Clone it instead).
// Empty for Count.
std::shared_ptr<Mesh> GetMesh(PrimitiveType type);
// A new object named after the shape, with a MeshFilter and a MeshRenderer using the default
// material. nullptr when the engine refuses new objects. Colliders are the physics layer's
// business (see CreatePrimitive there).
SceneObject* CreateObject(PrimitiveType type, Transform* parent = nullptr);

// The meshes themselves, for shapes of other proportions.
std::shared_ptr<Mesh> MakeBox(const Vector3& size, const Vector3& center = Vector3(0.f));
// Standing on y, centred on `center`.
std::shared_ptr<Mesh> MakeCylinder(float radius, float height, int segments = 24,
                                   const Vector3& center = Vector3(0.f));
}  // namespace Primitives

}  // namespace kelv
