/*
 * Collects meshes, materials, skins, nodes and clips into a model that can be turned into scene
 * objects repeatedly. Parts refer to each other by index, and the meshes, materials and skin a
 * node names must be added before it. Instantiate checks the skins and then runs Build inside an
 * engine batch; Build creates all the objects first and attaches renderers and animation
 * afterwards. Instances receive the template's own mesh and material pointers, not clones.
 */
#include "platform/render/ModelTemplate.h"

#include "platform/log/Log.h"
#include "platform/render/Animation.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Engine.h"

namespace kelv {

std::shared_ptr<ModelTemplate> ModelTemplate::Create(std::string name) {
    return std::shared_ptr<ModelTemplate>(new ModelTemplate(std::move(name)));
}

int ModelTemplate::AddMesh(std::shared_ptr<Mesh> mesh) {
    if (!mesh) return -1;
    mMeshes.push_back(std::move(mesh));
    return static_cast<int>(mMeshes.size() - 1);
}

int ModelTemplate::AddMaterial(std::shared_ptr<Material> material) {
    if (!material) return -1;
    mMaterials.push_back(std::move(material));
    return static_cast<int>(mMaterials.size() - 1);
}

int ModelTemplate::AddSkin(ModelSkin skin) {
    mSkins.push_back(std::move(skin));
    return static_cast<int>(mSkins.size() - 1);
}

// Nodes name skins and skins name nodes. A skin can be added first, to get its index for the
// nodes, and replaced here once the node indices of its joints are known.
bool ModelTemplate::SetSkin(size_t index, ModelSkin skin) {
    if (index >= mSkins.size()) return false;
    mSkins[index] = std::move(skin);
    return true;
}

int ModelTemplate::AddNode(ModelNode node) {
    if (mNodes.size() >= kMaxNodes) return -1;
    const int index = static_cast<int>(mNodes.size());
    // Node 0 is the root and has parent -1; node 3 may name only 0, 1 or 2. This rules out cycles
    // and lets Build find a parent's object already made.
    if (index == 0 ? node.parent != -1 : (node.parent < 0 || node.parent >= index)) return -1;
    if (node.mesh < -1 || node.mesh >= static_cast<int>(mMeshes.size())) return -1;
    if (node.skin < -1 || node.skin >= static_cast<int>(mSkins.size())) return -1;
    for (int m : node.materials) {
        if (m < -1 || m >= static_cast<int>(mMaterials.size())) return -1;
    }
    // mDepth runs parallel to mNodes, so a depth takes one lookup: a child of the root gets 1, its
    // own child 2. Both lists grow only after the last check.
    const int depth = index == 0 ? 0 : mDepth[static_cast<size_t>(node.parent)] + 1;
    if (depth > kMaxDepth) return -1;
    mDepth.push_back(depth);
    mNodes.push_back(std::move(node));
    return index;
}

void ModelTemplate::AddClip(std::shared_ptr<AnimationClip> clip) {
    if (clip) mClips.push_back(std::move(clip));
}

// Joints are not checked when a skin is added, since its nodes may come later. Build indexes by
// them without a check, so this has to pass first.
bool ModelTemplate::Validate(std::string& message) const {
    const int nodes = static_cast<int>(mNodes.size());
    for (size_t s = 0; s < mSkins.size(); ++s) {
        for (int j : mSkins[s].joints) {
            if (j < 0 || j >= nodes) {
                message = Format("skin {0} names node {1} of {2}", s, j, nodes);
                return false;
            }
        }
        if (mSkins[s].rootBone < -1 || mSkins[s].rootBone >= nodes) {
            message = Format("skin {0} has root node {1} of {2}", s, mSkins[s].rootBone, nodes);
            return false;
        }
    }
    return true;
}

// With duplicate names the earliest added clip wins.
std::shared_ptr<AnimationClip> ModelTemplate::FindClip(const std::string& name) const {
    for (const auto& clip : mClips) {
        if (clip->GetName() == name) return clip;
    }
    return nullptr;
}

SceneObject* ModelTemplate::Build(Transform* parent) const {
    std::vector<SceneObject*> objects;
    objects.reserve(mNodes.size());
    for (const ModelNode& node : mNodes) {
        Transform* under =
            node.parent < 0 ? parent : &objects[static_cast<size_t>(node.parent)]->GetTransform();
        SceneObject* object = SceneObject::Create(node.name, under);
        if (!object) {
            // Every later object was created below the first, so the root is the one destroyed.
            if (!objects.empty()) SceneObject::Destroy(objects.front());
            return nullptr;
        }
        Transform& t = object->GetTransform();
        t.SetLocalPosition(node.position);
        t.SetLocalRotation(node.rotation);
        t.SetLocalScale(node.scale);
        objects.push_back(object);
    }
    // A second pass, because a skin's joints may name nodes that come after the one it is on.
    for (size_t i = 0; i < mNodes.size(); ++i) {
        const ModelNode& node = mNodes[i];
        if (node.mesh < 0) continue;
        const std::shared_ptr<Mesh>& mesh = mMeshes[static_cast<size_t>(node.mesh)];
        std::vector<std::shared_ptr<Material>> materials;
        for (int m : node.materials)
            materials.push_back(m >= 0 ? mMaterials[static_cast<size_t>(m)] : Material::GetDefault());
        // A node without a material list still gets one material, the default.
        if (materials.empty()) materials.push_back(Material::GetDefault());
        SceneObject& object = *objects[i];
        if (node.skin >= 0) {
            const ModelSkin& skin = mSkins[static_cast<size_t>(node.skin)];
            auto* renderer = object.AddComponent<SkinnedMeshRenderer>();
            if (!renderer) continue;
            renderer->SetSharedMesh(mesh);
            renderer->SetSharedMaterials(std::move(materials));
            std::vector<Ref<SceneObject>> bones;
            for (int j : skin.joints) bones.push_back(objects[static_cast<size_t>(j)]->GetRef());
            renderer->SetBones(std::move(bones));
            if (skin.rootBone >= 0)
                renderer->SetRootBone(objects[static_cast<size_t>(skin.rootBone)]->GetRef());
        } else {
            object.AddComponent<MeshFilter>(mesh);
            if (auto* renderer = object.AddComponent<MeshRenderer>())
                renderer->SetSharedMaterials(std::move(materials));
        }
    }
    if (!mClips.empty()) {
        if (auto* animation = objects.front()->AddComponent<Animation>()) {
            for (const auto& clip : mClips) animation->AddClip(clip, clip->GetName());
            animation->SetClip(mClips.front());
        }
    }
    return objects.front();
}

SceneObject* ModelTemplate::Instantiate(Transform* parent) const {
    // Build ends with objects.front(), which needs at least one node.
    if (mNodes.empty()) return nullptr;
    std::string why;
    if (!Validate(why)) return nullptr;
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    SceneObject* root = nullptr;
    // root is captured by reference and returned right after, so this relies on the batch running
    // the callback before it returns.
    engine->BuildBatch([&] { root = Build(parent); });
    return root;
}

}  // namespace kelv
