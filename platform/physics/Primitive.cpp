/*
 * Adds to a freshly made primitive object the collider that fits its type.
 */
#include "platform/physics/Primitive.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/SceneObject.h"

namespace kelv {

SceneObject* CreatePrimitive(PrimitiveType type, Transform* parent) {
    SceneObject* object = Primitives::CreateObject(type, parent);
    if (!object) return nullptr;
    switch (type) {
        case PrimitiveType::Cube:
            object->AddComponent<BoxCollider>();
            break;
        case PrimitiveType::Sphere:
            object->AddComponent<SphereCollider>();
            break;
        case PrimitiveType::Capsule:
        // A cylinder shares the capsule, so rays meet rounded ends there instead of flat ones.
        case PrimitiveType::Cylinder:
            object->AddComponent<CapsuleCollider>();
            break;
        case PrimitiveType::Plane:
        case PrimitiveType::Quad:
        case PrimitiveType::Disc:
            // The mesh is set on the collider itself, so it takes precedence over the object's
            // MeshFilter, even if that is given another mesh later.
            object->AddComponent<MeshCollider>(Primitives::GetMesh(type));
            break;
        case PrimitiveType::Count:
            break;
    }
    return object;
}

}  // namespace kelv
