/*
 * Bends a mesh on the CPU and places its box in the world. BakeMesh blends the bone matrices into
 * one matrix per vertex and writes the result in this object's own space. GetBounds moves the
 * unbent box with the root bone and does not look at the bent vertices.
 */
#include "platform/render/SkinnedMeshRenderer.h"

namespace kelv {

Bounds SkinnedMeshRenderer::GetLocalBounds() const {
    if (mLocalBounds) return *mLocalBounds;
    return mMesh ? mMesh->GetBounds() : Bounds();
}

Bounds SkinnedMeshRenderer::GetBounds() const {
    const SceneObject* root = mRootBone.Get();
    const Transform& t = root ? root->GetTransform() : GetTransform();
    if (!mMesh) return Bounds(t.GetPosition(), Vector3(0.f));
    return GetLocalBounds().Transformed(t.GetLocalToWorldMatrix());
}

bool SkinnedMeshRenderer::BakeMesh(Mesh& out) const {
    if (!mMesh) return false;
    const auto& vertices = mMesh->GetVertices();
    const auto& normals = mMesh->GetNormals();
    const auto& weights = mMesh->GetBoneWeights();
    const auto& bindPoses = mMesh->GetBindPoses();

    std::vector<Vector3> bentVertices = vertices;
    std::vector<Vector3> bentNormals = normals;
    if (!weights.empty() && !bindPoses.empty() && !mBones.empty()) {
        // Bone matrices straight into this renderer's space, so the result draws at its pose.
        const Matrix4 toLocal = GetTransform().GetWorldToLocalMatrix();
        std::vector<Matrix4> skin(mBones.size(), Matrix4(1.f));
        std::vector<bool> live(mBones.size(), false);
        for (size_t i = 0; i < mBones.size() && i < bindPoses.size(); ++i) {
            if (const SceneObject* bone = mBones[i].Get()) {
                // Applied from right to left: mesh space to bone space, out to the world at the
                // bone's present pose, then into this renderer's space.
                skin[i] = toLocal * bone->GetTransform().GetLocalToWorldMatrix() * bindPoses[i];
                live[i] = true;
            }
        }
        for (size_t v = 0; v < vertices.size(); ++v) {
            Matrix4 m(0.f);
            float total = 0.f;
            for (int k = 0; k < 4; ++k) {
                const float w = weights[v].weight[k];
                const uint32_t b = weights[v].boneIndex[k];
                if (w <= 0.f || b >= skin.size() || !live[b]) continue;
                m += skin[b] * w;
                total += w;
            }
            if (total <= 0.f) continue;  // unweighted or only lost bones: bind position
            // Makes up for bones that did not count: with 0.5 on a live bone and 0.5 on a lost one
            // the total is 0.5, and the vertex follows the live bone fully.
            m /= total;
            bentVertices[v] = Vector3(m * Vector4(vertices[v], 1.f));
            if (!normals.empty()) bentNormals[v] = Normalized(glm::mat3(m) * normals[v]);
        }
    }
    // `out` must be another mesh than mMesh, whose texture coordinates, colours and triangles are
    // still read after this.
    out.Clear();
    out.SetName(mMesh->GetName());
    out.SetVertices(std::move(bentVertices));
    out.SetNormals(std::move(bentNormals));
    out.SetUVs(mMesh->GetUVs());
    out.SetColors(mMesh->GetColors());
    for (size_t s = 0; s < mMesh->GetSubMeshCount(); ++s) {
        auto tris = mMesh->GetTriangles(s);
        out.SetTriangles(std::vector<uint32_t>(tris.begin(), tris.end()), s);
    }
    return true;
}

}  // namespace kelv
