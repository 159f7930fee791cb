/*
 * Holds a mesh's vertex arrays and its index lists, one per sub-mesh, and keeps them consistent
 * with each other. Setters that can refuse check sizes and limits before they store anything, so a
 * refused call leaves the mesh as it was. Positions have to be set before triangles and per-vertex
 * data, because both are checked against the current vertex count. Readers can then follow the
 * stored indices without checking them again.
 */
#include "platform/render/Mesh.h"

#include <algorithm>

namespace kelv {

std::shared_ptr<Mesh> Mesh::Create(std::string name) {
    return std::shared_ptr<Mesh>(new Mesh(std::move(name)));
}

// The arrays are assigned directly, not through the setters, because they already agree with one
// another here. The copy's revision starts at 0.
std::shared_ptr<Mesh> Mesh::Clone() const {
    auto copy = Create(mName);
    copy->mVertices = mVertices;
    copy->mNormals = mNormals;
    copy->mUVs = mUVs;
    copy->mColors = mColors;
    copy->mBoneWeights = mBoneWeights;
    copy->mBindPoses = mBindPoses;
    copy->mSubMeshes = mSubMeshes;
    copy->mBounds = mBounds;
    return copy;
}

void Mesh::Clear() {
    mVertices.clear();
    mNormals.clear();
    mUVs.clear();
    mColors.clear();
    mBoneWeights.clear();
    mBindPoses.clear();
    mSubMeshes.clear();
    mBounds = Bounds();
    Touch();
}

uint32_t Mesh::HighestIndex() const {
    uint32_t highest = 0;
    for (const auto& list : mSubMeshes) {
        for (uint32_t i : list) highest = std::max(highest, i);
    }
    return highest;
}

bool Mesh::SetVertices(std::vector<Vector3> vertices) {
    if (vertices.size() > kMaxVertices) return false;
    // HighestIndex gives 0 both for no triangles and for triangles that all name vertex 0, so the
    // count tells them apart. Without it an empty vertex list would be refused even on a mesh with
    // no triangles.
    const bool anyTriangle = GetTriangleCount() > 0;
    if (anyTriangle && HighestIndex() >= vertices.size()) return false;
    const size_t n = vertices.size();
    mVertices = std::move(vertices);
    if (mNormals.size() != n) mNormals.clear();
    if (mUVs.size() != n) mUVs.clear();
    if (mColors.size() != n) mColors.clear();
    if (mBoneWeights.size() != n) mBoneWeights.clear();
    RecalculateBounds();
    Touch();
    return true;
}

bool Mesh::SetNormals(std::vector<Vector3> normals) {
    if (!normals.empty() && normals.size() != mVertices.size()) return false;
    mNormals = std::move(normals);
    Touch();
    return true;
}

bool Mesh::SetUVs(std::vector<Vector2> uvs) {
    if (!uvs.empty() && uvs.size() != mVertices.size()) return false;
    mUVs = std::move(uvs);
    Touch();
    return true;
}

bool Mesh::SetColors(std::vector<Color> colors) {
    if (!colors.empty() && colors.size() != mVertices.size()) return false;
    mColors = std::move(colors);
    Touch();
    return true;
}

bool Mesh::SetBoneWeights(std::vector<BoneWeight> weights) {
    if (!weights.empty() && weights.size() != mVertices.size()) return false;
    mBoneWeights = std::move(weights);
    Touch();
    return true;
}

void Mesh::SetBindPoses(std::vector<Matrix4> bindPoses) {
    mBindPoses = std::move(bindPoses);
    Touch();
}

bool Mesh::SetTriangles(std::vector<uint32_t> indices, size_t subMesh) {
    if (indices.size() % 3 != 0 || subMesh >= kMaxSubMeshes) return false;
    // The list being replaced is left out of the sum: replacing 300 indices with 600 beside
    // another list of 900 counts 1500, not 1800.
    size_t total = indices.size();
    for (size_t i = 0; i < mSubMeshes.size(); ++i) {
        if (i != subMesh) total += mSubMeshes[i].size();
    }
    if (total > kMaxIndices) return false;
    for (uint32_t i : indices) {
        if (i >= mVertices.size()) return false;
    }
    // Growing waits until all checks have passed. Setting sub-mesh 2 on a mesh with one resizes to
    // 3 and leaves sub-mesh 1 empty.
    if (mSubMeshes.size() <= subMesh) mSubMeshes.resize(subMesh + 1);
    mSubMeshes[subMesh] = std::move(indices);
    Touch();
    return true;
}

// The span looks into the mesh's own storage, so it must not be used after that list is replaced
// or dropped.
std::span<const uint32_t> Mesh::GetTriangles(size_t subMesh) const {
    if (subMesh >= mSubMeshes.size()) return {};
    return mSubMeshes[subMesh];
}

bool Mesh::SetSubMeshCount(size_t count) {
    if (count > kMaxSubMeshes) return false;
    mSubMeshes.resize(count);
    Touch();
    return true;
}

size_t Mesh::GetTriangleCount() const {
    size_t n = 0;
    for (const auto& list : mSubMeshes) n += list.size() / 3;
    return n;
}

void Mesh::RecalculateBounds() {
    if (mVertices.empty()) {
        mBounds = Bounds();
        return;
    }
    Vector3 lo = mVertices.front(), hi = mVertices.front();
    for (const Vector3& v : mVertices) {
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    mBounds = Bounds::FromMinMax(lo, hi);
}

// Sums unnormalised face vectors per vertex and normalises once at the end. Right-angled triangles
// with both legs 1 or both legs 3 add vectors of length 1 and 9, so the larger one dominates a
// shared vertex.
void Mesh::RecalculateNormals() {
    std::vector<Vector3> normals(mVertices.size(), Vector3(0.f));
    for (const auto& list : mSubMeshes) {
        for (size_t i = 0; i + 2 < list.size(); i += 3) {
            const Vector3& a = mVertices[list[i]];
            const Vector3& b = mVertices[list[i + 1]];
            const Vector3& c = mVertices[list[i + 2]];
            const Vector3 face = glm::cross(b - a, c - a);  // length is twice the area: the weight
            normals[list[i]] += face;
            normals[list[i + 1]] += face;
            normals[list[i + 2]] += face;
        }
    }
    for (Vector3& n : normals) n = Normalized(n);
    mNormals = std::move(normals);
    Touch();
}

}  // namespace kelv
