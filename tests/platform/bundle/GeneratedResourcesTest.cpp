// The build's own resources folder: what content/ generated must be there, in the shape the app's
// managers load, and the model collection and technique bundles must decrypt with the build's
// settings into models our loader reads.

#include "content/BuiltResources.h"
#include "platform/bundle/BundleRegistry.h"
#include "platform/bundle/ContentBundleKey.h"
#include "platform/bundle/EncryptedContainer.h"
#include "platform/bundle/Resources.h"
#include "platform/render/ModelLoader.h"
#include "platform/storage/Files.h"
#include "platform/storage/Settings.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace kelv::bundle {
namespace {

// Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 as an int
// would reach the sign bit. The bytes 44 AC 00 00 give 0xAC44, which is 44100. Nothing checks the
// range, so callers test the size first.
uint32_t Little32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
// The same with the highest byte first, as PNG stores numbers: 00 00 00 80 gives 128.
uint32_t Big32(const Bytes& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}

// Splits the list at line feeds and keeps each line that is neither empty nor starts with '#'.
// Lines aren't trimmed, so a stray space or carriage return would become part of the name. An
// unreadable file is reported through EXPECT, as a function with a return value can't use ASSERT.
std::vector<std::string> ModelNames() {
    std::string text;
    EXPECT_TRUE(storage::Files::ReadText(KELV_SOURCE_DIR "/content/PlaybookModelNames.txt", text));
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its line feed. For "# a\nCone" the second round finds none, takes
        // end as 8, keeps "Cone" and sets start to 9, which ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

TEST(GeneratedResources, the_app_finds_the_folder_the_build_wrote) {
    EXPECT_EQ(std::string(content::kBuiltResourcesFolder), KELV_BINARY_DIR "/resources");
    EXPECT_TRUE(storage::Files::FolderExists(content::kBuiltResourcesFolder));
}

TEST(GeneratedResources, the_four_button_sounds_are_short_pcm_wav_clips) {
    const Resources resources(content::kBuiltResourcesFolder);
    for (int i = 0; i < 4; ++i) {
        const std::string path = "Audio/Effects/ButtonSound0" + std::to_string(i);
        Bytes wav;
        std::string message;
        ASSERT_EQ(resources.LoadBytes(path, ResourceType::Audio, wav, message), ResourceError::None)
            << message;
        // The header reads below go up to byte 43, so a shorter file must stop the test here.
        ASSERT_GE(wav.size(), 44u) << path;
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(wav[20] | wav[21] << 8, 1) << "PCM";
        EXPECT_EQ(wav[22] | wav[23] << 8, 1) << "mono";
        EXPECT_EQ(wav[34] | wav[35] << 8, 16) << "16-bit";
        const uint32_t rate = Little32(wav, 24);
        const uint32_t data = Little32(wav, 40);
        // The samples must follow a plain 44-byte header and run to the end of the file, so an
        // additional chunk would fail this check.
        EXPECT_EQ(data + 44, wav.size());
        EXPECT_GT(data, 0u);
        // Mono 16-bit sound takes rate * 2 bytes a second, and a fifth of that is 0.2 s. At a rate
        // of 44100 the limit is 17640 bytes.
        EXPECT_LT(data, rate * 2 / 5) << "a click lasts under 0.2 s";
    }
}

TEST(GeneratedResources, every_media_icon_and_twelve_spinner_frames_are_png_pictures) {
    const Resources resources(content::kBuiltResourcesFolder);
    // An ASSERT in this lambda leaves the lambda and not the test, so the pictures after a failed
    // one are still checked.
    auto checkPng = [&](const std::string& path, uint32_t size) {
        Bytes png;
        std::string message;
        ASSERT_EQ(resources.LoadBytes(path, ResourceType::Image, png, message), ResourceError::None)
            << message;
        // Guards the reads below, the last of which takes bytes 20 to 23.
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(Bytes(png.begin(), png.begin() + 8), (Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}))
            << path;
        // Width and height open the first chunk's data: 8 bytes of signature, 4 of length and 4 of
        // chunk type put them at 16 and 20.
        EXPECT_EQ(Big32(png, 16), size) << path;
        EXPECT_EQ(Big32(png, 20), size) << path;
    };
    for (const char* icon : {"audio", "coachbreak", "document", "drill", "image", "link", "unknowndocument",
                             "technique", "unknown", "video", "waterbreak"}) {
        checkPng(std::string("SpritesAndTextures/element-type-") + icon + "-128x128-new", 128);
    }
    const auto frames = resources.List("SpritesAndTextures/SpinnerAnimation", ResourceType::Image);
    ASSERT_TRUE(frames);
    ASSERT_EQ(frames->size(), 12u);
    for (size_t i = 0; i < frames->size(); ++i) {
        // The zero keeps name order equal to frame order: 9 gives "Spinner09", which sorts before
        // "Spinner10".
        EXPECT_EQ((*frames)[i].name, (i < 10 ? "Spinner0" : "Spinner") + std::to_string(i));
        checkPng((*frames)[i].path, 64);
    }
}

TEST(GeneratedResources, the_model_collection_decrypts_with_the_build_settings_and_holds_every_model) {
    storage::Settings settings;
    const auto loaded = storage::Settings::LoadFile(KELV_BINARY_DIR "/generated/settings.json", settings,
                                                    storage::SettingsCheck::Present);
    ASSERT_TRUE(loaded) << loaded.error;
    // The key comes from the settings the build generated, so this also fails when the resources
    // were packed under other settings.
    const auto key = ContentBundleKeyFromKeyBlock(settings.mKeyBlock);
    ASSERT_TRUE(key);

    BundleRegistry registry;
    const auto container = registry.LoadFromFolder(content::kBuiltResourcesFolder, "playmodelsandenc");
    ASSERT_TRUE(container) << container.message;
    EXPECT_EQ(container.bundle->AssetNames(), (std::vector<std::string>{"playmodels"}));
    EXPECT_FALSE(
        Resources(content::kBuiltResourcesFolder).Exists("playmodels"));  // never shipped in the clear

    Bytes inner;
    std::string message;
    ASSERT_EQ(UnsealContainer(*container.bundle, "playmodels", *key, inner, message), BundleError::None)
        << message;
    const auto models = registry.LoadFromMemory(std::move(inner));
    ASSERT_TRUE(models) << models.message;
    EXPECT_EQ(models.bundle->Name(), "playmodels");
    EXPECT_TRUE(models.bundle->Contains("SoccerBall"));

    const std::vector<std::string> names = ModelNames();
    // A fixed count catches a list that was cut short, which the comparison with the bundle alone
    // would miss if both had shrunk together.
    ASSERT_EQ(names.size(), 150u);
    // With distinct names, the equal count and the lookups below together show that the bundle
    // holds these models and nothing else.
    EXPECT_EQ(models.bundle->AssetCount(), names.size());
    for (const std::string& name : names) {
        const auto asset = models.bundle->LoadAsset(name, AssetKind::ModelTemplate);
        ASSERT_TRUE(asset) << name;
        std::shared_ptr<ModelTemplate> model;
        ASSERT_EQ(ModelLoader::LoadAsset(*asset, model, message), ModelLoadResult::Ok)
            << name << ": " << message;
        // Must stop the test on failure, since the lines below take mesh 0 without a check.
        ASSERT_FALSE(model->GetMeshes().empty()) << name;
        EXPECT_GT(model->GetMeshes()[0]->GetVertexCount(), 0u) << name;
        // One node under the root holds the one mesh with every material, so one renderer
        // carries all the materials team colours go to.
        ASSERT_EQ(model->GetNodes().size(), 2u) << name;
        EXPECT_EQ(model->GetNodes()[1].mesh, 0) << name;
        // One material for each sub-mesh: fewer would leave a sub-mesh without its own.
        EXPECT_EQ(model->GetNodes()[1].materials.size(), model->GetMeshes()[0]->GetSubMeshCount()) << name;
        // Front faces face out: every triangle's winding agrees with its normals.
        const Mesh& mesh = *model->GetMeshes()[0];
        // Counted over the whole mesh, so a model with reversed winding gives one failure with a
        // number instead of one for each triangle.
        size_t inward = 0;
        for (size_t sub = 0; sub < mesh.GetSubMeshCount(); ++sub) {
            const auto triangles = mesh.GetTriangles(sub);
            // Written as t + 2 < size because size() - 2 would wrap round to a huge number for an
            // empty sub-mesh.
            for (size_t t = 0; t + 2 < triangles.size(); t += 3) {
                const auto& v = mesh.GetVertices();
                const auto& n = mesh.GetNormals();
                // The cross product of two edges points to the side from which the corners run
                // counter-clockwise: (0,0,0), (1,0,0), (0,1,0) give (0,0,1).
                const Vector3 face =
                    glm::cross(v[triangles[t + 1]] - v[triangles[t]], v[triangles[t + 2]] - v[triangles[t]]);
                // The sum of the three corner normals needs no scaling, as just the sign matters.
                // A triangle without area gives 0 and isn't counted.
                if (glm::dot(face, n[triangles[t]] + n[triangles[t + 1]] + n[triangles[t + 2]]) < 0.f)
                    ++inward;
            }
        }
        EXPECT_EQ(inward, 0u) << name;
    }
}

// Loads one model of the collection, decrypted once for all the tests.
std::shared_ptr<ModelTemplate> PlayModel(const std::string& name) {
    // Declared before models, so it is constructed first and destroyed last, and outlives the
    // reference to its bundle.
    static BundleRegistry registry;
    // Runs on the first call and keeps its result, even an empty one. A collection that didn't
    // open is therefore not tried again, and each later call fails at the check below.
    static const Ref<Bundle> models = [] {
        storage::Settings settings;
        EXPECT_TRUE(storage::Settings::LoadFile(KELV_BINARY_DIR "/generated/settings.json", settings,
                                                storage::SettingsCheck::Present));
        const auto key = ContentBundleKeyFromKeyBlock(settings.mKeyBlock);
        const auto container = registry.LoadFromFolder(content::kBuiltResourcesFolder, "playmodelsandenc");
        Bytes inner;
        std::string message;
        // The order matters: key and container are tested before the unsealing dereferences them.
        if (!key || !container ||
            UnsealContainer(*container.bundle, "playmodels", *key, inner, message) != BundleError::None) {
            return Ref<Bundle>();
        }
        return registry.LoadFromMemory(std::move(inner)).bundle;
    }();
    if (!models) {
        // Adds a failure to whichever test is calling, since the EXPECT inside the initializer
        // reports in the first one only. Callers still have to check for null.
        ADD_FAILURE() << "the model collection does not open";
        return nullptr;
    }
    const auto asset = models->LoadAsset(name, AssetKind::ModelTemplate);
    std::shared_ptr<ModelTemplate> model;
    std::string message;
    if (!asset || ModelLoader::LoadAsset(*asset, model, message) != ModelLoadResult::Ok) {
        ADD_FAILURE() << name << " does not load: " << message;
        return nullptr;
    }
    return model;
}

// Gives the names in the model's own material order. Callers search the list, so they don't depend
// on that order.
std::vector<std::string> MaterialNames(const ModelTemplate& model) {
    std::vector<std::string> names;
    for (const auto& material : model.GetMaterials()) names.push_back(material->GetName());
    return names;
}

TEST(GeneratedResources, players_and_keepers_carry_the_materials_team_colours_go_to) {
    for (const char* name : {"SoccerBoysPlayer_Netrual", "SoccerGirlsPlayer_RunL", "SoccerBoysPlayer_TapR(1)",
                             "SoccerGirlsKeeper_DiveUpR", "Soccer_Boy_Tech"}) {
        const auto model = PlayModel(name);
        ASSERT_TRUE(model);
        const auto materials = MaterialNames(*model);
        for (const char* material : {"Jersey", "Shorts", "Socks", "Skin", "Boots"}) {
            // A missing material doesn't end the loop, so one run names all that a model lacks.
            EXPECT_NE(std::find(materials.begin(), materials.end(), material), materials.end())
                << name << " has no " << material;
        }
    }
}

TEST(GeneratedResources, no_player_or_keeper_pose_sinks_into_the_ground) {
    for (const std::string& name : ModelNames()) {
        // Picks figures by name, so "Soccer_Boy_Tech", which has neither word, isn't measured
        // here.
        if (name.find("Player") == std::string::npos && name.find("Keeper") == std::string::npos) continue;
        const auto model = PlayModel(name);
        ASSERT_TRUE(model);
        // Starts above any real height, so the first vertex replaces it. A mesh without vertices
        // would keep it and pass the ground check, yet fail the standing one.
        float lowest = 1e9f;
        // Multiplied by the scale of 100 that play models are placed with, so the limits below are
        // in metres: 1 mm of sinking is tolerated and a standing figure may float by less than 1
        // cm.
        for (const Vector3& v : model->GetMeshes()[0]->GetVertices()) lowest = std::min(lowest, v.y * 100.f);
        EXPECT_GE(lowest, -0.001f) << name;
        // Standing poses stand on the ground rather than float above it.
        if (name.ends_with("Netrual") || name.find("Tap") != std::string::npos)
            EXPECT_LT(lowest, 0.01f) << name;
    }
}

TEST(GeneratedResources, play_models_are_built_at_a_hundredth_of_their_size) {
    // Play models are placed with a local scale of 100: a standing player is 1.6 to 1.8 m then,
    // the ball 0.22 m and the field 105 m long.
    struct Case {
        const char* name;
        int axis;
        float low, high;
    };
    for (const Case& c :
         {Case{"SoccerBoysPlayer_Netrual", 1, 1.6f, 1.85f}, Case{"SoccerGirlsKeeper_Netrual", 1, 1.5f, 1.75f},
          Case{"SoccerBall", 1, 0.21f, 0.23f}, Case{"SoccerField", 2, 105.f, 115.f},
          Case{"20x20_Drill_Zone", 0, 18.2f, 18.5f}}) {
        const auto model = PlayModel(c.name);
        ASSERT_TRUE(model);
        float low = 1e9f, high = -1e9f;
        for (const Vector3& v : model->GetMeshes()[0]->GetVertices()) {
            low = std::min(low, v[c.axis]);
            high = std::max(high, v[c.axis]);
        }
        // Measures the extent and not the position, so it doesn't matter where the model's origin
        // lies. A ball reaching from 0 to 0.0022 gives 0.22, between 0.21 and 0.23.
        EXPECT_GE((high - low) * 100.f, c.low) << c.name;
        EXPECT_LE((high - low) * 100.f, c.high) << c.name;
    }
}

// Reads its list by the same rules as ModelNames: one name a line, with empty lines and those
// starting with '#' skipped. The case of the letters is kept, because the assets inside the
// bundles are looked up by these names.
std::vector<std::string> TechniqueNames() {
    std::string text;
    EXPECT_TRUE(storage::Files::ReadText(KELV_SOURCE_DIR "/content/TechniqueNames.txt", text));
    std::vector<std::string> names;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] != '#') names.push_back(line);
    }
    return names;
}

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char can hold for bytes above 0x7F.
std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

TEST(GeneratedResources, every_technique_bundle_decrypts_to_its_model_with_its_clip) {
    storage::Settings settings;
    ASSERT_TRUE(storage::Settings::LoadFile(KELV_BINARY_DIR "/generated/settings.json", settings,
                                            storage::SettingsCheck::Present));
    const auto key = ContentBundleKeyFromKeyBlock(settings.mKeyBlock);
    ASSERT_TRUE(key);
    const std::vector<std::string> names = TechniqueNames();
    ASSERT_EQ(names.size(), 50u);
    for (const std::string& name : names) {
        // A new registry for each technique, so no round depends on bundles loaded by an earlier
        // one.
        BundleRegistry registry;
        // Two spellings are in use: for "SpinTurn_B_blu" the container and the inner bundle use
        // "spinturn_b_blu", while the text asset, the model and the clip keep the capitals.
        const std::string lower = Lower(name);
        // The container "<name lower case>-andenc" holds the technique's bytes under its own name.
        const auto container = registry.LoadFromFolder(content::kBuiltResourcesFolder, lower + "-andenc");
        ASSERT_TRUE(container) << name << ": " << container.message;
        EXPECT_FALSE(Resources(content::kBuiltResourcesFolder).Exists(lower)) << "never shipped in the clear";
        Bytes inner;
        std::string message;
        ASSERT_EQ(UnsealContainer(*container.bundle, name, *key, inner, message), BundleError::None)
            << name << ": " << message;
        const auto technique = registry.LoadFromMemory(std::move(inner));
        ASSERT_TRUE(technique) << name << ": " << technique.message;
        EXPECT_EQ(technique.bundle->Name(), lower);
        EXPECT_EQ(technique.bundle->AssetNames(), (std::vector<std::string>{name}));

        const auto asset = technique.bundle->LoadAsset(name, AssetKind::ModelTemplate);
        ASSERT_TRUE(asset) << name;
        std::shared_ptr<ModelTemplate> model;
        ASSERT_EQ(ModelLoader::LoadAsset(*asset, model, message), ModelLoadResult::Ok)
            << name << ": " << message;
        ASSERT_EQ(model->GetClips().size(), 1u) << name;
        // The clip is looked up by the technique's name, so a single clip under another name fails
        // too.
        const auto clip = model->FindClip(name);
        ASSERT_TRUE(clip) << name << " has no clip of its name";
        EXPECT_GT(clip->GetLength(), 1.f) << name;
        EXPECT_LT(clip->GetLength(), 5.f) << name;

        // Team colours reach the renderers of the model's children and grandchildren only: every
        // mesh hangs on a child of the one node under the root.
        const auto& nodes = model->GetNodes();
        size_t meshes = 0;
        for (const ModelNode& node : nodes) {
            // A negative index marks a node without a mesh, such as one that just groups others.
            if (node.mesh < 0) continue;
            ++meshes;
            // Refuses a mesh on the root or directly below it, and makes the parent a valid index
            // for the next line. With the root at 0 and a group at 1, a mesh whose parent is 1
            // passes, since the parent of node 1 is 0.
            ASSERT_GT(node.parent, 0) << name << ": " << node.name;
            EXPECT_EQ(nodes[static_cast<size_t>(node.parent)].parent, 0) << name << ": " << node.name;
        }
        // Also keeps the checks in the loop from passing merely because no node had a mesh.
        EXPECT_GT(meshes, 10u) << name;
        // Every part and the ball move.
        EXPECT_EQ(clip->GetCurves().size(), meshes) << name;
    }
}

TEST(GeneratedResources, technique_figures_wear_the_materials_team_colours_go_to) {
    // One technique is enough: all share one figure.
    storage::Settings settings;
    ASSERT_TRUE(storage::Settings::LoadFile(KELV_BINARY_DIR "/generated/settings.json", settings,
                                            storage::SettingsCheck::Present));
    const auto key = ContentBundleKeyFromKeyBlock(settings.mKeyBlock);
    ASSERT_TRUE(key);
    BundleRegistry registry;
    const auto container = registry.LoadFromFolder(content::kBuiltResourcesFolder, "spinturn_g_blu-andenc");
    ASSERT_TRUE(container);
    Bytes inner;
    std::string message;
    ASSERT_EQ(UnsealContainer(*container.bundle, "SpinTurn_G_blu", *key, inner, message), BundleError::None);
    const auto technique = registry.LoadFromMemory(std::move(inner));
    ASSERT_TRUE(technique);
    // Asks for no kind, unlike the test above, so the name alone has to find the asset.
    const auto asset = technique.bundle->LoadAsset("SpinTurn_G_blu");
    ASSERT_TRUE(asset);
    std::shared_ptr<ModelTemplate> model;
    ASSERT_EQ(ModelLoader::LoadAsset(*asset, model, message), ModelLoadResult::Ok) << message;
    const auto materials = MaterialNames(*model);
    // The list includes "Ball", which the test of the play models' figures doesn't ask for, as
    // here the ball is part of the same model.
    for (const char* material : {"Jersey", "Shorts", "Socks", "Skin", "Boots", "Ball"}) {
        EXPECT_NE(std::find(materials.begin(), materials.end(), material), materials.end()) << material;
    }
}

}  // namespace
}  // namespace kelv::bundle
