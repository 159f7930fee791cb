#pragma once
// Holds the mesh of its object; the object's MeshRenderer draws it and a MeshCollider without a
// mesh of its own tests it.

#include "platform/render/Mesh.h"
#include "platform/scene/SceneObject.h"

#include <memory>

namespace kelv {

class MeshFilter : public Component {
public:
    MeshFilter() = default;
    explicit MeshFilter(std::shared_ptr<Mesh> mesh) : mMesh(std::move(mesh)) {}

    // Shared with every other holder of the mesh; empty when none is set.
    const std::shared_ptr<Mesh>& GetSharedMesh() const { return mMesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mMesh = std::move(mesh); }

private:
    std::shared_ptr<Mesh> mMesh;
};

}  // namespace kelv
