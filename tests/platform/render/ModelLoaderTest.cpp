/*
 * Loads models through ModelLoader from two kinds of source, short text descriptions and glTF in
 * JSON or binary form, and checks the resulting templates, their instances and the refusals.
 * TestModel builds one small valid glTF document in memory; tests edit its JSON before serialising
 * it, so each case differs from a working model in a known way. Loading turns glTF's right-handed
 * space into the engine's by mirroring x, which explains the changed signs in the expected values.
 * Instances are then checked in a live Engine, including skinning and clip playback. A failed load
 * must leave a null model and, where checked, a message that says why.
 */
#include "platform/bundle/Resources.h"
#include "platform/log/Log.h"
#include "platform/render/Animation.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLoader.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Engine.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <random>

namespace kelv {
namespace {

using nlohmann::json;

// Compares by distance, so the tolerance covers the whole vector and not each component. A NaN in
// either vector fails as well, because no comparison with NaN is true.
void ExpectNear(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
    EXPECT_LT(glm::length(a - b), tolerance) << ToString(a) << " vs " << ToString(b);
}

// Returns a view, not a copy. The string must outlive the use of the span; a temporary passed
// inside a Load call lives until that call's full expression ends.
std::span<const uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// ---------------------------------------------------------------------------------------------
// Placeholder descriptions (the content generator's text)
// ---------------------------------------------------------------------------------------------

TEST(PlaceholderModel, ABallStandsOnItsOriginAtAHundredthOfItsSize) {
    Engine engine;
    const std::string text =
        "kelv-placeholder-mesh 1\nmodel SoccerBall\nshape cylinder\nsize 0.220 0.220 0.220\nmaterial Ball\n";
    std::shared_ptr<ModelTemplate> model;
    std::string message;
    ASSERT_EQ(ModelLoader::Load("SoccerBall", BytesOf(text), model, message), ModelLoadResult::Ok) << message;
    ASSERT_EQ(model->GetNodes().size(), 1u);
    // The description says 0.220 and the default options divide by 100, giving 0.0022. The shape
    // is also lifted so that its lowest point, not its centre, is at y = 0.
    const Bounds b = model->GetMeshes().front()->GetBounds();
    EXPECT_NEAR(b.GetMin().y, 0.f, 1e-7f);
    EXPECT_NEAR(b.GetSize().y, 0.0022f, 1e-6f);
    EXPECT_NEAR(b.GetSize().x, 0.0022f, 1e-6f);

    // Placed with the import scale of 100, the ball is 22 cm across.
    SceneObject* ball = model->Instantiate();
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(ball->GetName(), "SoccerBall");
    ball->GetTransform().SetLocalScale(Vector3(100.f));
    auto* renderer = ball->GetComponent<MeshRenderer>();  // on the object itself: branding looks there
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(ball->GetComponent<MeshFilter>(), nullptr);
    // The renderer's bounds include the object's scale while the mesh's own do not: 0.0022 x 100 =
    // 0.22.
    EXPECT_NEAR(renderer->GetBounds().GetSize().y, 0.22f, 1e-5f);
    EXPECT_EQ(renderer->GetSharedMaterial()->GetName(), "Ball");
    // GetMaterial gives this object a material of its own, marked in the name. The template's
    // material is untouched, which the second copy confirms below.
    EXPECT_EQ(renderer->GetMaterial()->GetName(), "Ball (Instance)");
    // A second copy shares the mesh and the material.
    SceneObject* other = model->Instantiate();
    EXPECT_EQ(other->GetComponent<MeshFilter>()->GetSharedMesh(),
              ball->GetComponent<MeshFilter>()->GetSharedMesh());
    EXPECT_EQ(other->GetComponent<MeshRenderer>()->GetSharedMaterial(), model->GetMaterials().front());
}

TEST(PlaceholderModel, BoxesAndDefaultsAndUnitScale) {
    // The lines end in CRLF, so a reader that kept the carriage return would spoil the shape name
    // and the last number.
    const std::string text = "kelv-placeholder-mesh 1\r\nshape box\r\nsize 36.576 0.010 18.288\r\n";
    std::shared_ptr<ModelTemplate> model;
    std::string message;
    ModelLoadOptions metres;
    // With 1 the sizes stay as written, 36.576 for 36.576, where the default options shrink them a
    // hundredfold.
    metres.placeholderUnitsPerMetre = 1.f;
    ASSERT_EQ(ModelLoader::Load("40x20_Drill_Zone", BytesOf(text), model, message, metres),
              ModelLoadResult::Ok)
        << message;
    EXPECT_EQ(model->GetName(), "40x20_Drill_Zone");  // no model line: the asset's name
    EXPECT_EQ(model->GetMaterials().front()->GetName(), "Default");
    const Bounds b = model->GetMeshes().front()->GetBounds();
    ExpectNear(b.GetSize(), {36.576f, 0.01f, 18.288f});
    EXPECT_NEAR(b.GetMin().y, 0.f, 1e-6f);
}

TEST(PlaceholderModel, DamagedDescriptionsAreRefusedWithAReason) {
    struct Case {
        std::string text;
        ModelLoadResult result;
    };
    const std::string head = "kelv-placeholder-mesh 1\n";
    // Each text breaks one rule. Those built on head have a valid first line, so the refusal must
    // come from the body; the last one is refused for its length alone, at more than 70000 bytes.
    const Case cases[] = {
        {"", ModelLoadResult::Empty},
        {"kelv-placeholder-mesh 2\nshape box\nsize 1 1 1\n", ModelLoadResult::UnsupportedVersion},
        {"solid cube\nfacet normal 0 0 1\n", ModelLoadResult::UnsupportedFormat},
        {head + "shape box\n", ModelLoadResult::Damaged},                         // no size
        {head + "size 1 1 1\n", ModelLoadResult::Damaged},                        // no shape
        {head + "shape sphere\nsize 1 1 1\n", ModelLoadResult::Damaged},          // unknown shape
        {head + "shape box\nsize 1 1\n", ModelLoadResult::Damaged},               // two numbers
        {head + "shape box\nsize 1 1 1 1\n", ModelLoadResult::Damaged},           // four
        {head + "shape box\nsize 1 -1 1\n", ModelLoadResult::Damaged},            // negative
        {head + "shape box\nsize 1 nan 1\n", ModelLoadResult::Damaged},           // not a number
        {head + "shape box\nsize 1 1e30 1\n", ModelLoadResult::Damaged},          // absurd
        {head + "shape box\nsize 1,5 1 1\n", ModelLoadResult::Damaged},           // not C locale
        {head + "shape box\nshape box\nsize 1 1 1\n", ModelLoadResult::Damaged},  // repeated key
        {head + "shape box\nsize 1 1 1\nmodel Bad\x01Name\n", ModelLoadResult::Damaged},
        {head + "shape box\nsize 1 1 1\nmaterial\n", ModelLoadResult::Damaged},  // key without value
        {head + std::string(70000, '#'), ModelLoadResult::TooLarge},
    };
    for (const Case& c : cases) {
        std::shared_ptr<ModelTemplate> model;
        std::string message;
        EXPECT_EQ(ModelLoader::Load("Cone", BytesOf(c.text), model, message), c.result)
            << c.text.substr(0, 60);
        // A refusal must not hand out a partly built model.
        EXPECT_EQ(model, nullptr);
        if (c.result != ModelLoadResult::Ok) EXPECT_FALSE(message.empty());
    }
    // Unknown keys are left for later versions of the generator to use.
    std::shared_ptr<ModelTemplate> model;
    std::string message;
    // Only the extra key differs from a valid description, so Ok here means that unknown keys are
    // skipped, while a repeated known key is an error.
    EXPECT_EQ(
        ModelLoader::Load("Cone", BytesOf(head + "shape box\nsize 1 1 1\ncolour red\n"), model, message),
        ModelLoadResult::Ok);
}

TEST(PlaceholderModel, ResourcesAreLoadedByPathAndNamedAfterTheLastPart) {
    // The random suffix keeps test runs that overlap on one machine out of each other's folders.
    const auto root = std::filesystem::temp_directory_path() /
                      ("kelv-model-resources-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(root / "Plays" / "Models");
    // The temporary stream closes at the end of the statement, so the description is complete on
    // disk before Resources looks for it. Callers then ask for the path without the .mesh
    // extension.
    std::ofstream(root / "Plays" / "Models" / "Cone.mesh")
        << "kelv-placeholder-mesh 1\nshape cylinder\nsize 0.2 0.3 0.2\n";
    const bundle::Resources resources(root);
    std::shared_ptr<ModelTemplate> model;
    std::string message;
    EXPECT_EQ(ModelLoader::LoadResource(resources, "Plays/Models/Cone", model, message), ModelLoadResult::Ok)
        << message;
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->GetName(), "Cone");
    // The model still holds the cone from the load before, so the null check after this call
    // proves that a failure clears the output.
    EXPECT_EQ(ModelLoader::LoadResource(resources, "Plays/Models/Goal", model, message),
              ModelLoadResult::NotFound);
    EXPECT_EQ(model, nullptr);
    // A path that climbs out of the root gets the same answer as one that does not exist.
    EXPECT_EQ(ModelLoader::LoadResource(resources, "../Plays/Models/Cone", model, message),
              ModelLoadResult::NotFound);
    std::filesystem::remove_all(root);
}

// ---------------------------------------------------------------------------------------------
// glTF
// ---------------------------------------------------------------------------------------------

std::string Base64(const std::vector<uint8_t>& bytes) {
    // Packs three bytes into 24 bits and writes them as four 6-bit digits, with '=' where input
    // bytes are missing. The single byte 77 gives 77 >> 2 = 19, 'T', then its low two bits shifted
    // up, 16, 'Q', so the result is "TQ==".
    static const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t n = static_cast<uint32_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= static_cast<uint32_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) n |= bytes[i + 2];
        out += table[(n >> 18) & 63];
        out += table[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? table[(n >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? table[n & 63] : '=';
    }
    return out;
}

// A small model in glTF's own (right-handed) terms: a body with a one-triangle mesh facing +y and a
// head turned 90 degrees about y, a skinned arm with one bone, a red material and a clip that moves
// the head along +x.
struct TestModel {
    // The binary data and the JSON are kept apart until Json or Glb joins them, so a test can
    // change doc without repacking the numbers.
    std::vector<uint8_t> bin;
    json doc;

    // Appends the floats in the machine's byte order and returns where they start. glTF data is
    // little-endian, so this relies on a little-endian host.
    size_t Put(const std::vector<float>& floats) {
        const size_t offset = bin.size();
        bin.resize(offset + floats.size() * 4);
        std::memcpy(bin.data() + offset, floats.data(), floats.size() * 4);
        return offset;
    }
    // Pads to a multiple of four so that floats stored next stay aligned, as glTF requires. Six
    // index bytes occupy eight, but the view's length is passed separately and remains 6.
    size_t PutBytes(const std::vector<uint8_t>& bytes) {
        const size_t offset = bin.size();
        bin.insert(bin.end(), bytes.begin(), bytes.end());
        while (bin.size() % 4) bin.push_back(0);
        return offset;
    }
    // Adds one buffer view and one accessor together, so both always have the same index. The
    // accessor numbers used in the constructor and in the tests therefore follow the order of the
    // View calls; inserting one in the middle shifts all later numbers.
    void View(size_t offset, size_t length, int componentType, size_t count, const char* type) {
        const size_t index = doc["bufferViews"].size();
        doc["bufferViews"].push_back(json{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}});
        doc["accessors"].push_back(
            json{{"bufferView", index}, {"componentType", componentType}, {"count", count}, {"type", type}});
    }

    TestModel() {
        doc = {{"asset", {{"version", "2.0"}}}, {"bufferViews", json::array()}, {"accessors", json::array()}};
        // Three positions of three floats make 36 bytes. Component type 5126 is float, 5123 a
        // 16-bit and 5121 an 8-bit unsigned integer. The order (0,0,0), (0,0,1), (1,0,0) makes the
        // right-handed normal point to +y, in agreement with the normals stored next.
        View(Put({0, 0, 0, 0, 0, 1, 1, 0, 0}), 36, 5126, 3, "VEC3");                       // 0 positions
        View(Put({0, 1, 0, 0, 1, 0, 0, 1, 0}), 36, 5126, 3, "VEC3");                       // 1 normals
        View(Put({0, 0, 0, 1, 1, 0}), 24, 5126, 3, "VEC2");                                // 2 uvs
        View(PutBytes({0, 0, 1, 0, 2, 0}), 6, 5123, 3, "SCALAR");                          // 3 indices
        View(Put({0, 1}), 8, 5126, 2, "SCALAR");                                           // 4 key times
        View(Put({0, 1, 0, 3, 1, 0}), 24, 5126, 2, "VEC3");                                // 5 head positions
        // An identity bind matrix means the arm's vertices follow the bone's placement directly.
        // Every vertex names joint 0 with weight 1, so its skinned position depends on that bone
        // alone.
        View(Put({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 64, 5126, 1, "MAT4");  // 6 bind pose
        View(PutBytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), 12, 5121, 3, "VEC4");         // 7 joints
        View(Put({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}), 48, 5126, 3, "VEC4");              // 8 weights
        const json triangle = {{"attributes", {{"POSITION", 0}, {"NORMAL", 1}, {"TEXCOORD_0", 2}}},
                               {"indices", 3},
                               {"material", 0}};
        // Reuses the positions and indices of the triangle but has neither normals nor a material,
        // so the loader also meets a primitive without these optional parts.
        const json skinned = {{"attributes", {{"POSITION", 0}, {"JOINTS_0", 7}, {"WEIGHTS_0", 8}}},
                              {"indices", 3}};
        doc["meshes"] = json::array({json{{"name", "Triangle"}, {"primitives", json::array({triangle})}},
                                     json{{"name", "Arm"}, {"primitives", json::array({skinned})}}});
        const json red = {{"baseColorFactor", {1.0, 0.0, 0.0, 1.0}}};
        doc["materials"] = json::array({json{{"name", "Uniform"}, {"pbrMetallicRoughness", red}}});
        // glTF stores a quaternion as x, y, z, w. Sine and cosine of 45 degrees are both the root
        // of 0.5, so (0, s, 0, s) is a turn of 90 degrees about y.
        const double s = std::sqrt(0.5);
        // Nodes are referred to by position: Body 0, Head 1, Arm 2, Bone 3. The skin, the scene,
        // the animation channel and the edits in the tests all depend on this order.
        doc["nodes"] = json::array({
            json{{"name", "Body"}, {"mesh", 0}, {"translation", {2.0, 0.0, 0.0}}, {"children", {1}}},
            json{{"name", "Head"}, {"translation", {0.0, 1.0, 0.0}}, {"rotation", {0.0, s, 0.0, s}}},
            json{{"name", "Arm"}, {"mesh", 1}, {"skin", 0}},
            json{{"name", "Bone"}, {"translation", {1.0, 0.0, 0.0}}},
        });
        doc["skins"] = json::array({json{{"joints", {3}}, {"inverseBindMatrices", 6}}});
        // Head is not listed as a root because it is reached through Body; a node may have only
        // one parent.
        doc["scenes"] = json::array({json{{"nodes", {0, 2, 3}}}});
        doc["scene"] = 0;
        const json sampler = {{"input", 4}, {"output", 5}, {"interpolation", "LINEAR"}};
        const json channel = {{"sampler", 0}, {"target", {{"node", 1}, {"path", "translation"}}}};
        doc["animations"] = json::array({json{
            {"name", "Kick"}, {"samplers", json::array({sampler})}, {"channels", json::array({channel})}}});
    }

    std::string Json() {
        json d = doc;
        // The numbers are embedded as a data URI only if the document names no buffers. A test
        // that sets its own buffers entry therefore keeps it, which is how references to other
        // files get through.
        if (!d.contains("buffers")) {
            d["buffers"] = json::array({json{
                {"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + Base64(bin)}}});
        }
        return d.dump();
    }

    std::vector<uint8_t> Glb() {
        json d = doc;
        // A buffer without a URI refers to the binary chunk that follows the JSON. Unlike in Json,
        // an entry already in the document is replaced.
        d["buffers"] = json::array({json{{"byteLength", bin.size()}}});
        // Chunks must have a length divisible by four. The JSON is padded below with spaces, which
        // a parser ignores; the binary data is already aligned by the Put methods.
        std::string text = d.dump();
        while (text.size() % 4) text += ' ';
        std::vector<uint8_t> out;
        // Writes the lowest byte first, the order of all integers in a binary glTF container.
        auto u32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
        };
        u32(0x46546C67);  // "glTF"
        u32(2);
        // The total counts the 12-byte file header, itself included, and an 8-byte header in front
        // of each of the two chunks.
        u32(static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
        u32(static_cast<uint32_t>(text.size()));
        u32(0x4E4F534A);  // "JSON"
        out.insert(out.end(), text.begin(), text.end());
        u32(static_cast<uint32_t>(bin.size()));
        u32(0x004E4942);  // "BIN"
        out.insert(out.end(), bin.begin(), bin.end());
        return out;
    }
};

// Loads under the name "Player", which CheckTestModel expects on the root node.
ModelLoadResult LoadText(const std::string& text, std::shared_ptr<ModelTemplate>& model,
                         std::string& message) {
    return ModelLoader::Load("Player", BytesOf(text), model, message);
}

void CheckTestModel(const ModelTemplate& model) {
    const auto& nodes = model.GetNodes();
    // Four nodes in the file become five, because the loader puts a root named after the asset in
    // front. File node i is therefore at index i + 1: Body at 1, Head at 2. A failed ASSERT leaves
    // only this function, not the test that called it.
    ASSERT_EQ(nodes.size(), 5u);
    EXPECT_EQ(nodes[0].name, "Player");
    EXPECT_EQ(nodes[1].name, "Body");
    EXPECT_EQ(nodes[2].name, "Head");
    EXPECT_EQ(nodes[2].parent, 1);
    ExpectNear(nodes[1].position, {-2, 0, 0});  // x mirrored
    // glTF's +90 about y carries +z to +x; mirrored it carries +z to -x, a yaw of 270.
    ExpectNear(nodes[2].rotation * Vec3::Forward, {-1, 0, 0});

    // A node holds an index into the model's mesh list, not a mesh.
    const Mesh& mesh = *model.GetMeshes()[static_cast<size_t>(nodes[1].mesh)];
    ASSERT_EQ(mesh.GetTriangleCount(), 1u);
    const auto& v = mesh.GetVertices();
    auto t = mesh.GetTriangles();
    // The third vertex was (1, 0, 0) in the file.
    ExpectNear(v[2], {-1, 0, 0});
    // The front still faces up after the mirror.
    EXPECT_GT(glm::cross(v[t[1]] - v[t[0]], v[t[2]] - v[t[0]]).y, 0.f);
    EXPECT_EQ(mesh.GetNormals()[0], Vector3(0, 1, 0));
    // The second vertex has the UV (0, 1) in the file, so flipping v gives (0, 0).
    EXPECT_EQ(mesh.GetUVs()[1], Vector2(0, 0));  // v = 1 - v
    EXPECT_EQ(model.GetMaterials().front()->GetName(), "Uniform");
    EXPECT_EQ(model.GetMaterials().front()->GetColor(), Colors::Red);
    ASSERT_EQ(model.GetClips().size(), 1u);
    ASSERT_EQ(model.GetClips().front()->GetCurves().size(), 1u);
    // Curve paths start below the root, so "Player" is not part of them. The clip can then be
    // played from whatever object the model is instantiated as.
    EXPECT_EQ(model.GetClips().front()->GetCurves().front().path, "Body/Head");
    EXPECT_FLOAT_EQ(model.GetClips().front()->GetLength(), 1.f);
    EXPECT_TRUE(model.GetClips().front()->IsLegacy());
}

TEST(GltfModel, JsonAndBinaryFilesGiveTheSameMirroredModel) {
    TestModel source;
    std::shared_ptr<ModelTemplate> fromJson, fromGlb;
    std::string message;
    ASSERT_EQ(LoadText(source.Json(), fromJson, message), ModelLoadResult::Ok) << message;
    CheckTestModel(*fromJson);
    // The same Load call takes both forms, with no hint from the caller, so the loader has to tell
    // them apart by their bytes.
    const std::vector<uint8_t> glb = source.Glb();
    ASSERT_EQ(ModelLoader::Load("Player", glb, fromGlb, message), ModelLoadResult::Ok) << message;
    CheckTestModel(*fromGlb);
}

TEST(GltfModel, InstancesCarryTheTreeTheRenderersAndTheClips) {
    Engine engine;
    TestModel source;
    std::shared_ptr<ModelTemplate> model;
    std::string message;
    ASSERT_EQ(LoadText(source.Json(), model, message), ModelLoadResult::Ok) << message;
    SceneObject* container = SceneObject::Create("Container");
    SceneObject* player = model->Instantiate(&container->GetTransform());
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetTransform().GetParent(), &container->GetTransform());
    Transform* head = player->GetTransform().Find("Body/Head");
    ASSERT_NE(head, nullptr);
    auto* body = player->GetTransform().Find("Body")->GetSceneObject().GetComponent<MeshRenderer>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetSharedMaterial()->GetName(), "Uniform");

    // The arm is skinned to the bone; moving the bone moves the arm's vertices.
    auto* arm = player->GetTransform().Find("Arm")->GetSceneObject().GetComponent<SkinnedMeshRenderer>();
    ASSERT_NE(arm, nullptr);
    ASSERT_EQ(arm->GetBones().size(), 1u);
    // The bone must be the object inside this instance, not something belonging to the template,
    // or copies of the model would share one pose.
    EXPECT_EQ(arm->GetBones()[0].Get(), &player->GetTransform().Find("Bone")->GetSceneObject());
    auto baked = Mesh::Create();
    // Vertex 0 is at the origin and fully bound to the bone, so it ends up where the bone stands.
    ASSERT_TRUE(arm->BakeMesh(*baked));
    ExpectNear(baked->GetVertices()[0], {-1, 0, 0});  // the bone stands at mirrored (1, 0, 0)

    // The clip plays from the root's Animation.
    auto* animation = player->GetComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->GetClipCount(), 1u);
    ASSERT_NE(animation->GetClip(), nullptr);
    EXPECT_EQ(animation->GetClip()->GetName(), "Kick");
    // Switched off before the first step, so that the clip is started only by the explicit Play.
    animation->SetPlayAutomatically(false);
    ASSERT_TRUE(animation->Play("Kick"));
    // Two steps of 0.25 s reach the middle of the one-second clip. The head goes from x = 0 to 3
    // in the file, so halfway is 1.5, mirrored to -1.5, with y still 1.
    for (int i = 0; i < 2; ++i) engine.Step(0.25f);
    ExpectNear(head->GetLocalPosition(), {-1.5f, 1, 0});
}

TEST(GltfModel, HostileFilesAreRefusedWithoutTouchingTheDisk) {
    struct Case {
        const char* what;
        std::function<void(json&)> edit;
        ModelLoadResult result;
    };
    // Sizes follow from the constructor's tables. 300 positions need 3600 bytes where the view has
    // 36, and a stride of 252 puts the third position at byte 504. Index 4 refers to the float key
    // times, which cannot serve as indices.
    const Case cases[] = {
        {"buffer in another file",
         [](json& d) {
             // Json leaves this entry alone, so the loader really sees the reference to another
             // file.
             d["buffers"] = json::array({json{{"byteLength", 256}, {"uri", "model.bin"}}});
         },
         ModelLoadResult::Unsupported},
        {"buffer path out of the folder",
         [](json& d) {
             d["buffers"] = json::array({json{{"byteLength", 4}, {"uri", "../../../../../etc/hostname"}}});
         },
         ModelLoadResult::Unsupported},
        {"image in another file",
         [](json& d) {
             d["images"] = json::array({json{{"uri", "skin.png"}}});
             d["textures"] = json::array({json{{"source", 0}}});
         },
         ModelLoadResult::Unsupported},
        {"accessor past its view", [](json& d) { d["accessors"][0]["count"] = 300; },
         ModelLoadResult::Damaged},
        {"accessor offset past its view", [](json& d) { d["accessors"][0]["byteOffset"] = 4000000000u; },
         ModelLoadResult::Damaged},
        {"view past its buffer", [](json& d) { d["bufferViews"][0]["byteLength"] = 100000; },
         ModelLoadResult::Damaged},
        {"view with a huge stride", [](json& d) { d["bufferViews"][0]["byteStride"] = 252; },
         ModelLoadResult::Damaged},
        {"accessor that does not exist",
         [](json& d) { d["meshes"][0]["primitives"][0]["attributes"]["NORMAL"] = 99; },
         ModelLoadResult::Damaged},
        {"indices of floats", [](json& d) { d["meshes"][0]["primitives"][0]["indices"] = 4; },
         ModelLoadResult::Damaged},
        {"index past the vertices",
         [](json& d) {
             // Positions, normals and UVs shrink together, so they still agree with each other and
             // the triangle's index 2 is what goes past the end.
             for (int a : {0, 1, 2}) d["accessors"][a]["count"] = 2;
         },
         ModelLoadResult::Damaged},
        {"normals fewer than positions", [](json& d) { d["accessors"][1]["count"] = 2; },
         ModelLoadResult::Damaged},
        {"material that does not exist", [](json& d) { d["meshes"][0]["primitives"][0]["material"] = 5; },
         ModelLoadResult::Damaged},
        {"nodes in a cycle", [](json& d) { d["nodes"][1]["children"] = {0}; }, ModelLoadResult::Damaged},
        {"child that does not exist", [](json& d) { d["nodes"][1]["children"] = {42}; },
         ModelLoadResult::Damaged},
        {"node that is its own child", [](json& d) { d["nodes"][1]["children"] = {1}; },
         ModelLoadResult::Damaged},
        {"child with two parents", [](json& d) { d["nodes"][3]["children"] = {1}; },
         ModelLoadResult::Damaged},
        {"zero rotation",
         [](json& d) {
             // A quaternion of length zero cannot be normalised and describes no rotation.
             d["nodes"][1]["rotation"] = {0.0, 0.0, 0.0, 0.0};
         },
         ModelLoadResult::Damaged},
        {"skin joint that does not exist", [](json& d) { d["skins"][0]["joints"] = {77}; },
         ModelLoadResult::Damaged},
        {"too few bind matrices",
         [](json& d) {
             // Two joints now share an accessor that holds a single matrix.
             d["skins"][0]["joints"] = {3, 1};
         },
         ModelLoadResult::Damaged},
        {"nodes nested deeper than the engine walks",
         [](json& d) {
             // The size is read before the push, so each link names the node that will be added
             // next: node 4 gets child 5, and so on up to node 303, whose child is the end node
             // 304.
             for (int i = 0; i < 300; ++i)
                 d["nodes"].push_back(json{{"name", "Link"}, {"children", {d["nodes"].size() + 1}}});
             d["nodes"].push_back(json{{"name", "End"}});
             // Makes the chain part of the scene by adding its first node as a root.
             d["scenes"][0]["nodes"].push_back(4);
         },
         ModelLoadResult::Damaged},
        {"sparse accessor",
         [](json& d) {
             d["accessors"][0]["sparse"] = json{{"count", 1},
                                                {"indices", json{{"bufferView", 3}, {"componentType", 5123}}},
                                                {"values", json{{"bufferView", 0}}}};
         },
         ModelLoadResult::Unsupported},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case edits a fresh model, so no change carries over into the next one.
        TestModel source;
        c.edit(source.doc);
        std::shared_ptr<ModelTemplate> model;
        std::string message;
        EXPECT_EQ(LoadText(source.Json(), model, message), c.result) << message;
        EXPECT_EQ(model, nullptr);
        EXPECT_FALSE(message.empty());
        // Some messages may quote text from the file, so their length has to stay bounded whatever
        // the input.
        EXPECT_LE(message.size(), 410u);
    }
}

TEST(GltfModel, ExtremeButFiniteTransformsGiveFinitePoses) {
    TestModel source;
    // Squaring 1e29 gives 1e58, beyond the largest float of about 3.4e38, so a plain float length
    // would be infinite. Normalised properly this is (0.7071, 0, 0, 0.7071), a quarter turn about
    // x.
    source.doc["nodes"][1]["rotation"] = {1e29, 0.0, 0.0, 1e29};
    // glTF allows a node either a matrix or separate translation, rotation and scale, so the
    // translation has to go before the matrix is set.
    source.doc["nodes"][3].erase("translation");
    source.doc["nodes"][3]["matrix"] = json::array();
    // Only the last element is 1, so all three axes have length zero. No rotation can be read from
    // them by division, yet the result must still be a unit quaternion.
    for (int i = 0; i < 16; ++i)
        source.doc["nodes"][3]["matrix"].push_back(i == 15 ? 1.0 : 0.0);  // flattened
    std::shared_ptr<ModelTemplate> model;
    std::string message;
    ASSERT_EQ(LoadText(source.Json(), model, message), ModelLoadResult::Ok) << message;
    for (const ModelNode& node : model->GetNodes()) {
        SCOPED_TRACE(node.name);
        EXPECT_TRUE(std::isfinite(node.rotation.w) && std::isfinite(node.rotation.x));
        EXPECT_NEAR(glm::length(node.rotation), 1.f, 1e-5f);
    }
    // A quarter turn about x is untouched by mirroring x: up still turns to +z.
    ExpectNear(model->GetNodes()[2].rotation * Vec3::Up, {0, 0, 1});
}

TEST(GltfModel, BrokenContainersAreDamaged) {
    TestModel source;
    std::shared_ptr<ModelTemplate> model;
    std::string message;
    EXPECT_EQ(LoadText("{ \"asset\": { \"version\": ", model, message), ModelLoadResult::Damaged);
    EXPECT_EQ(LoadText("{}", model, message), ModelLoadResult::Damaged);  // no asset version
    std::vector<uint8_t> glb = source.Glb();
    // Half the file keeps its first bytes, so it is still recognised as a binary container and
    // fails for being incomplete.
    const std::vector<uint8_t> cut(glb.begin(), glb.begin() + static_cast<long>(glb.size() / 2));
    EXPECT_EQ(ModelLoader::Load("Player", cut, model, message), ModelLoadResult::Damaged);
    std::vector<uint8_t> lying = glb;
    // Bytes 8 to 11 hold the total length, lowest byte first. Setting the first two to 0xFF claims
    // at least 65535 bytes, far more than this small model has.
    lying[8] = 0xFF;  // a total length beyond the bytes
    lying[9] = 0xFF;
    EXPECT_EQ(ModelLoader::Load("Player", lying, model, message), ModelLoadResult::Damaged);
    EXPECT_EQ(model, nullptr);
    // Every prefix of the binary file fails cleanly.
    for (size_t n = 1; n < glb.size(); n += 7) {
        const std::vector<uint8_t> prefix(glb.begin(), glb.begin() + static_cast<long>(n));
        EXPECT_NE(ModelLoader::Load("Player", prefix, model, message), ModelLoadResult::Ok) << n;
    }
}

TEST(GltfModel, WhatCannotBePlayedIsLeftOutWithAWarning) {
    // The sink is attached before loading and detached right after, so it collects what the loader
    // reports.
    auto log = std::make_shared<MemoryLogSink>();
    Log::AddSink(log);
    TestModel source;
    // A channel for a missing node only loses that channel, whereas a missing child node or skin
    // joint makes the whole file Damaged.
    source.doc["animations"][0]["channels"].push_back(
        json{{"sampler", 0}, {"target", json{{"node", 99}, {"path", "translation"}}}});
    source.doc["animations"][0]["channels"].push_back(
        json{{"sampler", 0}, {"target", json{{"node", 1}, {"path", "weights"}}}});
    // Mode 1 draws lines, which the loader cannot turn into triangles, so the primitive is dropped
    // and the mesh keeps one sub-mesh.
    source.doc["meshes"][0]["primitives"].push_back(
        json{{"attributes", json{{"POSITION", 0}}}, {"mode", 1}});  // lines
    std::shared_ptr<ModelTemplate> model;
    std::string message;
    ASSERT_EQ(LoadText(source.Json(), model, message), ModelLoadResult::Ok) << message;
    Log::RemoveSink(log);
    EXPECT_EQ(model->GetClips().front()->GetCurves().size(), 1u);
    EXPECT_EQ(model->GetMeshes().front()->GetSubMeshCount(), 1u);
    // Three things were added that cannot be used, two channels and one primitive, and at least as
    // many lines must be logged.
    EXPECT_GE(log->Lines().size(), 3u);
}

}  // namespace
}  // namespace kelv
