#pragma once
// Draws a mesh bent by a skeleton: each vertex follows up to four bones (Mesh::GetBoneWeights),
// each bone an object of the model. Light on features: no blend shapes, no quality setting, and
// the back end asks BakeMesh for the bent mesh instead of skinning on its own.

#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Ref.h"

#include <memory>
#include <optional>
#include <vector>

namespace kelv {

class SkinnedMeshRenderer : public Renderer {
public:
    const std::shared_ptr<Mesh>& GetSharedMesh() const { return mMesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh) { mMesh = std::move(mesh); }

    // Bone i is the object whose world matrix, times the mesh's bind pose i, moves the vertices
    // weighted to bone i. A bone that is gone leaves its vertices at their bind position.
    void SetBones(std::vector<Ref<SceneObject>> bones) { mBones = std::move(bones); }
    const std::vector<Ref<SceneObject>>& GetBones() const { return mBones; }
    // The bounds follow this object (the renderer's own when none is set).
    void SetRootBone(Ref<SceneObject> rootBone) { mRootBone = std::move(rootBone); }
    SceneObject* GetRootBone() const { return mRootBone.Get(); }
    // The box in the root bone's space (the mesh's own bounds unless set).
    Bounds GetLocalBounds() const;
    void SetLocalBounds(const Bounds& bounds) { mLocalBounds = bounds; }

    // The mesh as the bones pose it now, in this renderer's space: positions and normals bent,
    // everything else copied. A mesh without weights or bind poses is copied as it is. False
    // (and `out` untouched) without a mesh.
    bool BakeMesh(Mesh& out) const;

    Bounds GetBounds() const override;
    bool HasGeometry() const override { return mMesh && mMesh->GetTriangleCount() > 0; }

private:
    std::shared_ptr<Mesh> mMesh;
    std::vector<Ref<SceneObject>> mBones;
    Ref<SceneObject> mRootBone;
    std::optional<Bounds> mLocalBounds;
};

}  // namespace kelv
