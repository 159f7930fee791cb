#pragma once
// A triangle mesh: vertex positions with optional normals, texture coordinates, colours and bone
// weights, and one triangle list per sub-mesh (a renderer draws sub-mesh i with its material i).
//
// Front faces: a triangle (a, b, c) faces the side that cross(b - a, c - a) points to. The
// primitives, the model loader, the renderers and the mesh collider's ray test all keep this.
//
// Meshes are shared (std::shared_ptr) between renderers and colliders; a change shows in all of
// them, and Revision() moves so that a back end knows its uploaded copy is stale.

#include "platform/math/Math.h"
#include "platform/render/Bounds.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kelv {

// Up to four bones move a vertex; weights of one vertex add up to 1 (or are all 0 when unskinned).
struct BoneWeight {
    std::array<uint32_t, 4> boneIndex{0, 0, 0, 0};
    std::array<float, 4> weight{0.f, 0.f, 0.f, 0.f};
};

class Mesh {
public:
    // Meshes beyond these are refused: models come from bundles and may be damaged.
    static constexpr size_t kMaxVertices = size_t{4} << 20;
    static constexpr size_t kMaxIndices = size_t{12} << 20;
    static constexpr size_t kMaxSubMeshes = 256;

    // [SECTION] Construction
    static std::shared_ptr<Mesh> Create(std::string name = {});
    // A deep copy, sharing nothing with this mesh.
    std::shared_ptr<Mesh> Clone() const;

    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;

    const std::string& GetName() const { return mName; }
    void SetName(std::string name) { mName = std::move(name); }
    uint64_t GetRevision() const { return mRevision; }

    // Empties every array and sub-mesh.
    void Clear();

    // [SECTION] Vertices
    // Replaces the positions and recomputes the bounds. Refused (false, nothing changes) when a
    // triangle would name a vertex past the new count or the count is above kMaxVertices. Normals,
    // texture coordinates, colours and weights whose count no longer matches are dropped.
    bool SetVertices(std::vector<Vector3> vertices);
    const std::vector<Vector3>& GetVertices() const { return mVertices; }
    size_t GetVertexCount() const { return mVertices.size(); }

    // Each refused (false) unless empty or of exactly one entry per vertex.
    bool SetNormals(std::vector<Vector3> normals);
    bool SetUVs(std::vector<Vector2> uvs);
    bool SetColors(std::vector<Color> colors);
    bool SetBoneWeights(std::vector<BoneWeight> weights);
    const std::vector<Vector3>& GetNormals() const { return mNormals; }
    const std::vector<Vector2>& GetUVs() const { return mUVs; }
    const std::vector<Color>& GetColors() const { return mColors; }
    const std::vector<BoneWeight>& GetBoneWeights() const { return mBoneWeights; }

    // The inverse of each bone's world matrix when the mesh was bound to the skeleton, in the
    // mesh's space (skinned meshes only).
    void SetBindPoses(std::vector<Matrix4> bindPoses);
    const std::vector<Matrix4>& GetBindPoses() const { return mBindPoses; }

    // [SECTION] Triangles
    // Sets sub-mesh `subMesh`'s triangle list (three indices per triangle), adding empty sub-meshes
    // up to it. Refused when the count is not a multiple of 3, an index is past the vertex count,
    // or the limits would be passed.
    bool SetTriangles(std::vector<uint32_t> indices, size_t subMesh = 0);
    // Empty for a sub-mesh that does not exist.
    std::span<const uint32_t> GetTriangles(size_t subMesh = 0) const;
    size_t GetSubMeshCount() const { return mSubMeshes.size(); }
    // Drops sub-meshes past `count` or adds empty ones.
    bool SetSubMeshCount(size_t count);
    size_t GetTriangleCount() const;  // over all sub-meshes

    // [SECTION] Derived data
    // Local box around every vertex (an empty mesh has a zero box at the origin).
    const Bounds& GetBounds() const { return mBounds; }
    void RecalculateBounds();
    // Smooth normals: each vertex gets the area-weighted average of its triangles' face normals.
    void RecalculateNormals();

private:
    explicit Mesh(std::string name) : mName(std::move(name)) {}
    void Touch() { ++mRevision; }
    uint32_t HighestIndex() const;

    std::string mName;
    std::vector<Vector3> mVertices;
    std::vector<Vector3> mNormals;
    std::vector<Vector2> mUVs;
    std::vector<Color> mColors;
    std::vector<BoneWeight> mBoneWeights;
    std::vector<Matrix4> mBindPoses;
    std::vector<std::vector<uint32_t>> mSubMeshes;
    Bounds mBounds;
    uint64_t mRevision = 0;
};

}  // namespace kelv
