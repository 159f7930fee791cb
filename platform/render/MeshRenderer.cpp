/*
 * Looks the mesh up through the object's MeshFilter on each call instead of keeping it, so bounds
 * and geometry follow a mesh set later.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/render/MeshFilter.h"

namespace kelv {

const Mesh* MeshRenderer::GetMesh() const {
    const MeshFilter* filter = GetSceneObject().GetComponent<MeshFilter>();
    return filter ? filter->GetSharedMesh().get() : nullptr;
}

Bounds MeshRenderer::GetBounds() const {
    const Mesh* mesh = GetMesh();
    const Transform& t = GetTransform();
    // With no mesh the box shrinks to the object's position.
    if (!mesh) return Bounds(t.GetPosition(), Vector3(0.f));
    return mesh->GetBounds().Transformed(t.GetLocalToWorldMatrix());
}

bool MeshRenderer::HasGeometry() const {
    const Mesh* mesh = GetMesh();
    return mesh && mesh->GetTriangleCount() > 0;
}

}  // namespace kelv
