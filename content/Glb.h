#pragma once
// Low-poly geometry (flat faces on boxes, smooth on round shapes) and a writer of binary glTF 2.0 (.glb) for
// the built-in models. The writer emits only what our model loader reads: static meshes (positions, normals,
// indices) with one material per primitive, a node tree, and linear node animations (translation and
// rotation). Everything lives in the file itself: one binary buffer, no outside files or images.
//
// Space is glTF's: right-handed, y up, a figure facing +z.

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

namespace kelv::content {

using Vec3 = glm::vec3;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Triangles of one material.
struct Primitive {
    int material = 0;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<uint32_t> indices;

    bool Empty() const { return indices.empty(); }
    // Shapes, flat shaded where they have edges; `transform` places them.
    void AddBox(const Vec3& center, const Vec3& size, const Mat4& transform = Mat4(1.f));
    // A frustum from a (radius ra) to b (radius rb), capped; a cylinder when ra == rb.
    void AddTube(const Vec3& a, const Vec3& b, float ra, float rb, int segments = 10,
                 const Mat4& transform = Mat4(1.f));
    void AddSphere(const Vec3& center, float radius, int rings = 6, int segments = 10,
                   const Mat4& transform = Mat4(1.f));
    // A ring lying in x-z around `center`.
    void AddTorus(const Vec3& center, float radius, float thickness, int segments = 16,
                  const Mat4& transform = Mat4(1.f));
    // A two-sided quad through four corners in order.
    void AddQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                 const Mat4& transform = Mat4(1.f));
    // The checkered sphere of a ball: cells alternate between this primitive and `other`.
    void AddCheckeredSphere(Primitive& other, const Vec3& center, float radius, int rings, int segments);

    void AddTriangle(const Vec3& a, const Vec3& b, const Vec3& c, const Mat4& transform);
    uint32_t AddVertex(const Vec3& p, const Vec3& n, const Mat4& transform);
    // A smooth surface of rows x columns cells whose corner (r, c) `at` places, with its normal.
    void AddGrid(int rows, int columns, const std::function<void(int, int, Vec3&, Vec3&)>& at,
                 const Mat4& transform);
};

struct GlbMaterial {
    std::string name;
    float rgba[4] = {1.f, 1.f, 1.f, 1.f};
    bool blend = false;  // drawn transparent
};

struct GlbNode {
    std::string name;
    Vec3 translation{0.f};
    Quat rotation{1.f, 0.f, 0.f, 0.f};
    int mesh = -1;
    std::vector<int> children;
};

// One animated node: keys at the clip's shared times.
struct GlbTrack {
    int node = 0;
    std::vector<Vec3> translations;  // empty: not animated
    std::vector<Quat> rotations;     // empty: not animated
};

struct GlbAnimation {
    std::string name;
    std::vector<float> times;  // seconds, increasing
    std::vector<GlbTrack> tracks;
};

class GlbBuilder {
public:
    int AddMaterial(GlbMaterial material);
    // A mesh of the non-empty primitives; -1 when all are empty.
    int AddMesh(const std::string& name, const std::vector<Primitive>& primitives);
    int AddNode(GlbNode node);
    GlbNode& Node(int index) { return mNodes[static_cast<size_t>(index)]; }
    void AddSceneRoot(int node) { mRoots.push_back(node); }
    void AddAnimation(GlbAnimation animation) { mAnimations.push_back(std::move(animation)); }

    // The .glb bytes.
    std::vector<uint8_t> Write() const;

private:
    struct MeshData {
        std::string name;
        std::vector<Primitive> primitives;
    };
    std::vector<GlbMaterial> mMaterials;
    std::vector<MeshData> mMeshes;
    std::vector<GlbNode> mNodes;
    std::vector<int> mRoots;
    std::vector<GlbAnimation> mAnimations;
};

}  // namespace kelv::content
