#pragma once
// A triangle mesh as a collider: the mesh set on it, or else (read at every test) the mesh of its
// object's MeshFilter or SkinnedMeshRenderer (in its bind pose). Rays hit the front of triangles
// only, so a closed model is hit from outside and an open one (a field) from the side it faces.

#include "platform/physics/Collider.h"
#include "platform/render/Mesh.h"

#include <memory>

namespace kelv {

class MeshCollider : public Collider {
public:
    MeshCollider() = default;
    explicit MeshCollider(std::shared_ptr<Mesh> mesh) : mMesh(std::move(mesh)) {}

    // The mesh set on the collider, or empty (the object's mesh is then used).
    const std::shared_ptr<Mesh>& GetSharedMesh() const { return mMesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mMesh = std::move(mesh); }
    // The mesh the tests use now, or nullptr.
    const Mesh* GetEffectiveMesh() const;

    Bounds GetBounds() const override;

protected:
    bool Intersect(const Ray& ray, RaycastHit& hit) const override;

private:
    std::shared_ptr<Mesh> mMesh;
};

}  // namespace kelv
