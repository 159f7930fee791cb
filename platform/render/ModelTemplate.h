#pragma once
// A model template: what a model file describes, loaded once and instantiated many times. It holds
// meshes, materials, a tree of nodes and animation clips; Instantiate builds scene objects from it.
//
// Instances share the template's meshes and materials (a renderer's GetMaterials makes its own
// copies when an instance is coloured) and its clips. A template outlives nothing it made: the
// objects keep what they share alive through their own references.

#include "platform/math/Math.h"
#include "platform/render/AnimationClip.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <memory>
#include <string>
#include <vector>

namespace kelv {

class SceneObject;
class Transform;

struct ModelNode {
    std::string name;
    int parent = -1;  // an earlier node; -1 only for node 0, the root
    Vector3 position{0.f};
    Quaternion rotation{1.f, 0.f, 0.f, 0.f};
    Vector3 scale{1.f};
    int mesh = -1;               // index into the meshes, or -1
    std::vector<int> materials;  // per sub-mesh: index into the materials, -1 for the default
    int skin = -1;               // index into the skins: the mesh is drawn skinned
};

struct ModelSkin {
    std::vector<int> joints;  // node per bone, in the order of the mesh's bone indices
    int rootBone = -1;        // node the bounds follow, or -1 for the skinned node itself
};

class ModelTemplate {
public:
    // Bounds for damaged or hostile files: every node becomes an object, and the engine walks
    // parent chains recursively.
    static constexpr size_t kMaxNodes = 16384;
    static constexpr int kMaxDepth = 256;

    static std::shared_ptr<ModelTemplate> Create(std::string name);
    ModelTemplate(const ModelTemplate&) = delete;
    ModelTemplate& operator=(const ModelTemplate&) = delete;

    const std::string& GetName() const { return mName; }

    // [SECTION] Building (loaders)
    // Each answers the new index, or -1 when refused: a node whose parent is not an earlier node
    // (or a first node with a parent), an index to a mesh, material or skin that does not exist,
    // more than kMaxNodes nodes, or a node more than kMaxDepth levels below the root. Add meshes, materials
    // and skins before the nodes that use them.
    int AddMesh(std::shared_ptr<Mesh> mesh);
    int AddMaterial(std::shared_ptr<Material> material);
    int AddSkin(ModelSkin skin);  // joints are checked when the nodes are all in (Validate)
    // Replaces a skin (its joints once the nodes exist); false for an index that does not exist.
    bool SetSkin(size_t index, ModelSkin skin);
    int AddNode(ModelNode node);
    void AddClip(std::shared_ptr<AnimationClip> clip);
    // False when a skin names a node that does not exist.
    bool Validate(std::string& message) const;

    // [SECTION] Reading
    const std::vector<std::shared_ptr<Mesh>>& GetMeshes() const { return mMeshes; }
    const std::vector<std::shared_ptr<Material>>& GetMaterials() const { return mMaterials; }
    const std::vector<ModelNode>& GetNodes() const { return mNodes; }
    const std::vector<ModelSkin>& GetSkins() const { return mSkins; }
    const std::vector<std::shared_ptr<AnimationClip>>& GetClips() const { return mClips; }
    // The first clip of that name, or empty.
    std::shared_ptr<AnimationClip> FindClip(const std::string& name) const;

    // [SECTION] Instances
    // Builds one object per node under `parent` (a root of the active scene without one) and
    // answers the root's. Nodes with a mesh get a MeshFilter and a MeshRenderer, or a
    // SkinnedMeshRenderer with their skin's bones; a template with clips gives its root an Animation
    // holding every clip under its own name, the first one as the default clip. Creation callbacks
    // run once the whole tree is built. nullptr for a template without nodes or when the engine
    // refuses new objects (nothing is left behind then).
    SceneObject* Instantiate(Transform* parent = nullptr) const;

private:
    explicit ModelTemplate(std::string name) : mName(std::move(name)) {}
    SceneObject* Build(Transform* parent) const;

    std::string mName;
    std::vector<std::shared_ptr<Mesh>> mMeshes;
    std::vector<std::shared_ptr<Material>> mMaterials;
    std::vector<ModelSkin> mSkins;
    std::vector<ModelNode> mNodes;
    std::vector<int> mDepth;  // per node: levels below the root
    std::vector<std::shared_ptr<AnimationClip>> mClips;
};

}  // namespace kelv
