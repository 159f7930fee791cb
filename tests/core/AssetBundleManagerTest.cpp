/*
 * Exercises the loading of asset bundles, most of them wrapped in encrypted containers, from the
 * file on disk to the single asset. The fixture builds a temporary resources folder, and its
 * helpers seal small bundles into containers with a test key. The manager, fetched from the
 * running engine, opens a container, decrypts the bundle carried inside it and registers the
 * result. The tests then look at the returned handles, the registry's names and the captured log.
 * Settings and folders are process-wide, so they are set before a manager loads anything and reset
 * afterwards.
 */
#include "core/AppEnvironment.h"
#include "core/ApplicationInitialization.h"
#include "core/AssetBundleManager.h"
#include "core/AudioManager.h"
#include "core/PlaybookModelsResourceList.h"
#include "core/SoundManager.h"
#include "core/SpriteManager.h"
#include "core/StorageManager.h"
#include "platform/bundle/BundleWriter.h"
#include "platform/bundle/ContentBundleKey.h"
#include "platform/bundle/EncryptedContainer.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolders.h"
#include "platform/storage/Files.h"
#include "platform/storage/Settings.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdlib.h>
#include <string>
#include <thread>
#include <vector>

namespace kelv {
namespace {

namespace fs = std::filesystem;
using Type = AssetBundleManager::BundleTypeEnum;
using bundle::Bytes;

// A key block of the tests' own; the content-bundle key is cut from it as the app does.
std::vector<uint8_t> TestKeyBlock(uint8_t seed) {
    std::vector<uint8_t> block(storage::Settings::kKeyBlockBytes);
    // Bytes follow i * 7 + seed modulo 256: seed 1 gives 1, 8, 15 and seed 2 gives 2, 9, 16, so
    // two neighbouring seeds differ at every position. A container sealed with seed 2 therefore
    // does not open while the settings hold seed 1.
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7 + seed);
    return block;
}

// Every asset carries the same five-byte payload, so the tests tell assets apart by name only. The
// checks are EXPECT because the ASSERT macros cannot be used in a function that returns a value.
Bytes BundleOf(const std::string& name, const std::vector<std::string>& assets) {
    bundle::BundleWriter writer(name);
    for (const std::string& asset : assets) {
        EXPECT_EQ(writer.Add(asset, bundle::AssetKind::ModelTemplate, Bytes{'m', 'o', 'd', 'e', 'l'}),
                  bundle::BundleError::None);
    }
    Bytes bytes;
    std::string message;
    EXPECT_EQ(writer.Serialize(bytes, message), bundle::BundleError::None) << message;
    return bytes;
}

class AssetBundleManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in place, so it needs a writable buffer; afterwards
        // the string holds the real name of a folder unique to this test.
        std::string pattern = (fs::temp_directory_path() / "kelv-bundles-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        mRoot = pattern;
        // Resources sit one level below the root, which leaves room for the data folder beside
        // them and for files that lie outside the resources folder.
        mFolder = mRoot / "resources";
        fs::create_directories(mFolder);
        storage::DataFolders::SetResourcesPath(mFolder.string());
        storage::DataFolders::SetPersistentDataPath((mRoot / "data").string());
        UseKeyBlock(1);
        Log::AddSink(mLog);
    }
    void TearDown() override {
        // The sink, the settings and the folders are global; left in place they would carry over
        // into the next test of the same process.
        Log::RemoveSink(mLog);
        AppEnvironment::Reset();
        storage::DataFolders::Reset();
        fs::remove_all(mRoot);
    }

    void UseKeyBlock(uint8_t seed) {
        storage::Settings settings;
        settings.mKeyBlock = TestKeyBlock(seed);
        AppEnvironment::SetSettings(settings);
    }
    // Cuts the key from the same block that UseKeyBlock stores, so a container sealed with a seed
    // opens under settings made with that seed.
    static std::array<uint8_t, 16> KeyOf(uint8_t seed) {
        return *bundle::ContentBundleKeyFromKeyBlock(TestKeyBlock(seed));
    }
    // A failed ASSERT here marks the test as failed but leaves only this helper; the calling test
    // goes on.
    void Write(const fs::path& path, const Bytes& bytes) {
        ASSERT_TRUE(storage::Files::WriteAtomic(path.string(), bytes, 0644));
    }
    // A container file of the resources folder holding `inner` under `textAsset`.
    void WriteContainer(const std::string& fileName, const std::string& textAsset, const Bytes& inner,
                        uint8_t keySeed = 1) {
        // The container takes its own bundle name from the file name, and the serialized inner
        // bundle travels inside it as the named text asset.
        Bytes container;
        std::string message;
        ASSERT_EQ(bundle::SealContainer(inner, fileName, textAsset, KeyOf(keySeed), container, message),
                  bundle::BundleError::None)
            << message;
        Write(mFolder / fileName, container);
    }
    // These are the names the manager looks for. Unlike a single technique's file, the
    // collection's file has no hyphen before "andenc".
    void WriteModelCollection() {
        WriteContainer("playmodelsandenc", "playmodels", BundleOf("playmodels", {"SoccerBall", "Cone"}));
    }
    void WriteTechnique(const std::string& name, const std::string& textAsset) {
        // Only the file and the bundle name are lowered; the asset keeps its case. SpinTurn_B_blu
        // becomes the file spinturn_b_blu-andenc with the bundle spinturn_b_blu, which holds the
        // asset SpinTurn_B_blu.
        std::string lower = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        WriteContainer(lower + "-andenc", textAsset, BundleOf(lower, {name}));
    }
    std::string PathOf(const std::string& fileName) const { return (mFolder / fileName).string(); }

    fs::path mRoot;
    fs::path mFolder;
    // Frames until `done` holds; the background loads run on worker threads, so frames pass in real
    // time (at most a few seconds).
    void StepUntil(const std::function<bool()>& done) {
        // The frame cap turns a load that never finishes into a failed assertion in the caller
        // instead of a hang.
        for (int frame = 0; frame < 5000 && !done(); ++frame) {
            mEngine->Step(0.125f);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // A new run of the app: the managers of the last one are gone.
    void NewRun() {
        // Reset comes first so that the old engine is destroyed before the new one is constructed;
        // assigning directly would build the second while the first is still alive.
        mEngine.reset();
        mEngine = std::make_unique<Engine>();
    }

    std::shared_ptr<MemoryLogSink> mLog = std::make_shared<MemoryLogSink>();
    std::unique_ptr<Engine> mEngine = std::make_unique<Engine>();
};

// --- the model collection -------------------------------------------------------------------

TEST_F(AssetBundleManagerTest, TheStepLoadsTheModelCollectionAndNothingElse) {
    WriteModelCollection();
    AssetBundleManager* manager = AssetBundleManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->IsAssetInBundle(Type::CompleteModelCollection, "SoccerBall")) << "not loaded yet";

    AssetBundleManagerInitializationStep step;
    EXPECT_EQ(step.GetStartupMessage(), "AssetBundleManagerInitializationStep");
    EXPECT_EQ(step.GetInitializationName(), InitializationStepEnum::AssetBundleManager);
    ASSERT_TRUE(step.Initialize());
    EXPECT_EQ(step.GetSuccessMessage(), "AssetBundleManager initialized");

    const auto models = manager->GetAssetBundle(Type::CompleteModelCollection);
    ASSERT_TRUE(models);
    EXPECT_EQ(models->Name(), "playmodels");
    EXPECT_TRUE(manager->IsAssetInBundle(Type::CompleteModelCollection, "SoccerBall"));
    // Asset names inside a loaded bundle are case-sensitive, unlike technique names, which are
    // lowered to find their file.
    EXPECT_FALSE(manager->IsAssetInBundle(Type::CompleteModelCollection, "soccerball"));
    EXPECT_FALSE(manager->IsAssetInBundle(Type::CompleteTechniqueCollection, "SoccerBall"));
    EXPECT_FALSE(manager->GetAssetBundle(Type::CompleteTechniqueCollection));
    // True only once both collections are loaded, and the step leaves the technique collection
    // out.
    EXPECT_FALSE(manager->AreAssetBundlesLoaded());
    for (const Type other : {Type::IndividualModel, Type::IndividualTechnique, Type::Unknown}) {
        EXPECT_FALSE(manager->GetAssetBundle(other));
    }
    // For a complete collection the individual name plays no part, and the shared bundle comes
    // back.
    EXPECT_EQ(manager->GetIndividualAssetBundle(Type::CompleteModelCollection, "any"), models);
    EXPECT_EQ(manager->GetBundleRegistry().LoadedBundleNames(), std::vector<std::string>{"playmodels"})
        << "the container is let go once decrypted";

    // Loaded once for the run.
    manager->LoadAllAssetBundles();
    // Equal handles show that the second call kept the first bundle instead of loading another.
    EXPECT_EQ(manager->GetAssetBundle(Type::CompleteModelCollection), models);
    EXPECT_FALSE(mLog->Contains("ERROR"));
}

TEST_F(AssetBundleManagerTest, ABadModelCollectionLeavesItEmptyWithTheErrorAndALaterCallTriesAgain) {
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    // Each entry sets up one broken state, on disk or in the settings, after the loop has cleared
    // what the previous case left.
    const std::vector<Case> cases = {
        {"missing", [] {}},
        {"foreign", [this] { Write(mFolder / "playmodelsandenc", Bytes(300, 0x5A)); }},
        {"truncated",
         [this] {
             WriteModelCollection();
             // A valid container is written first and then cut to 100 bytes, so the file begins
             // correctly and ends early.
             fs::resize_file(mFolder / "playmodelsandenc", 100);
         }},
        {"without its text asset",
         [this] {
             WriteContainer("playmodelsandenc", "othermodels", BundleOf("playmodels", {"SoccerBall"}));
         }},
        {"under another key",
         [this] {
             WriteContainer("playmodelsandenc", "playmodels", BundleOf("playmodels", {"SoccerBall"}), 2);
         }},
        {"holding no bundle", [this] { WriteContainer("playmodelsandenc", "playmodels", Bytes(500, 0x11)); }},
        {"a folder", [this] { fs::create_directories(mFolder / "playmodelsandenc"); }},
        {"without settings", [this] {
             // The container itself is good here; what is lacking is the key, since no settings
             // exist when the manager loads.
             WriteModelCollection();
             AppEnvironment::Reset();
         }}};
    const std::string error =
        "AssetBundleManager.LoadAllAssetBundles ERROR: Unable to load [" + PathOf("playmodelsandenc") + "]";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new engine drops the previous case's manager, and with it the loaded bundle and the
        // key table.
        NewRun();
        fs::remove_all(mFolder / "playmodelsandenc");
        UseKeyBlock(1);
        mLog->Clear();
        c.make();

        AssetBundleManagerInitializationStep step;
        EXPECT_TRUE(step.Initialize()) << "a bundle that does not load is no failed step";
        AssetBundleManager* manager = AssetBundleManager::Instance();
        EXPECT_FALSE(manager->GetAssetBundle(Type::CompleteModelCollection));
        EXPECT_FALSE(manager->IsAssetInBundle(Type::CompleteModelCollection, "SoccerBall"));
        // One error line per call, whatever the cause; the sink was cleared at the start of the
        // case.
        EXPECT_EQ(mLog->Count(error), 1u);
        EXPECT_EQ(manager->GetBundleRegistry().Count(), 0u) << "nothing half-loaded stays behind";

        // Mended, the collection loads on the next call; the key table keeps the keys it was made
        // with, so settings that come late count from the next run on.
        fs::remove_all(mFolder / "playmodelsandenc");
        WriteModelCollection();
        // Holds only for the case without settings. `manager` is fetched again because the old
        // pointer died with its engine.
        if (!AppEnvironment::GetSettings()) {
            UseKeyBlock(1);
            NewRun();
            manager = AssetBundleManager::Instance();
        }
        manager->LoadAllAssetBundles();
        EXPECT_TRUE(manager->IsAssetInBundle(Type::CompleteModelCollection, "SoccerBall"));
    }
}

TEST_F(AssetBundleManagerTest, NoLogLineHoldsTheKey) {
    WriteModelCollection();
    // Sealed with seed 2 under settings of seed 1, so decryption fails and the error path writes
    // its log lines too.
    WriteContainer("spinturn_b_blu-andenc", "SpinTurn_B_blu", BundleOf("spinturn_b_blu", {"x"}), 2);
    AssetBundleManager* manager = AssetBundleManager::Instance();
    manager->LoadAllAssetBundles();
    EXPECT_FALSE(manager->GetIndividualAssetBundle(Type::IndividualTechnique, "SpinTurn_B_blu"));
    const auto key = KeyOf(1);
    // The key is searched for in two forms: as 32 lower-case hex digits, high half of each byte
    // first, and as its 16 raw bytes.
    std::string hex;
    for (const uint8_t b : key) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[b >> 4];
        hex += digits[b & 15];
    }
    for (const std::string& line : mLog->Lines()) {
        EXPECT_EQ(line.find(hex), std::string::npos) << line;
        EXPECT_EQ(line.find(std::string(key.begin(), key.end())), std::string::npos) << line;
    }
}

// --- single techniques ----------------------------------------------------------------------

TEST_F(AssetBundleManagerTest, ATechniqueLoadsOnceFromItsLowerCaseContainer) {
    WriteTechnique("SpinTurn_B_blu", "SpinTurn_B_blu");
    AssetBundleManager* manager = AssetBundleManager::Instance();
    const auto technique = manager->GetIndividualAssetBundle(Type::IndividualTechnique, "SpinTurn_B_blu");
    ASSERT_TRUE(technique);
    EXPECT_EQ(technique->Name(), "spinturn_b_blu");
    EXPECT_TRUE(technique->LoadAsset("SpinTurn_B_blu"));
    EXPECT_TRUE(mLog->Contains("AssetBundleManager.LoadIndividualAssetBundle: 3"));
    EXPECT_TRUE(mLog->Contains("AssetBundleManager.LoadIndividualAssetBundle: 10 [" +
                               PathOf("spinturn_b_blu-andenc") + "]"));

    // The second request finds the decrypted bundle by its lower-case name.
    EXPECT_EQ(manager->GetIndividualAssetBundle(Type::IndividualTechnique, "SpinTurn_B_blu"), technique);
    EXPECT_EQ(manager->GetLoadedAssetBundleNamePairs().size(), 1u);
    // The pair keeps the container under its lower-case name, but the bundle under the name as it
    // was requested.
    EXPECT_EQ(manager->GetLoadedAssetBundleNamePairs()[0].mEncryptedTextAssetName, "spinturn_b_blu-andenc");
    EXPECT_EQ(manager->GetLoadedAssetBundleNamePairs()[0].mUnencryptedAssetBundleName, "SpinTurn_B_blu");
    // Still one line after two requests: the second was answered from the registry without opening
    // the file again.
    EXPECT_EQ(mLog->Count("AssetBundleManager.LoadIndividualAssetBundle: 10"), 1u);

    // A name that already ends in "-andenc" is not extended again.
    mLog->Clear();
    // The result is ignored, since the test looks only at which path was tried.
    manager->GetIndividualAssetBundle(Type::IndividualTechnique, "SpinTurn_B_blu-andenc");
    EXPECT_TRUE(mLog->Contains("10 [" + PathOf("spinturn_b_blu-andenc") + "]"));
    EXPECT_FALSE(mLog->Contains(PathOf("spinturn_b_blu-andenc-andenc")));

    EXPECT_FALSE(manager->GetIndividualAssetBundle(Type::IndividualTechnique, " "));
    EXPECT_FALSE(manager->GetIndividualAssetBundle(Type::IndividualModel, "SpinTurn_B_blu"));
    EXPECT_FALSE(manager->LoadIndividualAssetBundle("", "SpinTurn_B_blu"));
}

TEST_F(AssetBundleManagerTest, AContainerMayNameItsTextAssetWithTheExtension) {
    // The text asset carries the "-andenc" ending here, while the other techniques use the bare
    // name; the manager finds either form.
    WriteTechnique("InsideHookTurn_G_blu", "InsideHookTurn_G_blu-andenc");
    AssetBundleManager* manager = AssetBundleManager::Instance();
    const auto technique =
        manager->GetIndividualAssetBundle(Type::IndividualTechnique, "InsideHookTurn_G_blu");
    ASSERT_TRUE(technique);
    EXPECT_EQ(technique->Name(), "insidehookturn_g_blu");
}

TEST_F(AssetBundleManagerTest, UnloadingATechniqueLetsGoOfBothBundlesAndWhatCameFromThem) {
    WriteTechnique("SpinTurn_B_blu", "SpinTurn_B_blu");
    WriteTechnique("ChopTurn_G_blu", "ChopTurn_G_blu");
    AssetBundleManager* manager = AssetBundleManager::Instance();
    EXPECT_FALSE(manager->UnloadIndividualAssetBundle("SpinTurn_B_blu")) << "nothing loaded";

    const auto technique = manager->GetIndividualAssetBundle(Type::IndividualTechnique, "SpinTurn_B_blu");
    const auto other = manager->GetIndividualAssetBundle(Type::IndividualTechnique, "ChopTurn_G_blu");
    ASSERT_TRUE(technique);
    ASSERT_TRUE(other);
    const auto model = technique->LoadAsset("SpinTurn_B_blu");
    ASSERT_TRUE(model);
    EXPECT_FALSE(manager->UnloadIndividualAssetBundle("VolleyLaces1_B_blu")) << "never loaded";
    EXPECT_FALSE(manager->UnloadIndividualAssetBundle(""));

    // The name is matched without regard to case. `technique` and `model` are held across the
    // unload and turn false, so these handles observe their objects and do not keep them alive.
    EXPECT_TRUE(manager->UnloadIndividualAssetBundle("SPINTURN_B_BLU"));
    EXPECT_FALSE(technique);
    EXPECT_FALSE(model) << "objects loaded from the bundle go with it";
    EXPECT_TRUE(other);
    const auto names = manager->GetBundleRegistry().LoadedBundleNames();
    // A technique keeps its container loaded beside the decrypted bundle, unlike the model
    // collection, so one technique accounts for two names, container first.
    EXPECT_EQ(names, (std::vector<std::string>{"chopturn_g_blu-andenc", "chopturn_g_blu"}));
    EXPECT_EQ(manager->GetLoadedAssetBundleNamePairs().size(), 1u);

    // Loaded again on the next request; unloading by the container's name works too.
    EXPECT_TRUE(manager->GetIndividualAssetBundle(Type::IndividualTechnique, "SpinTurn_B_blu"));
    EXPECT_TRUE(manager->UnloadIndividualAssetBundle("spinturn_b_blu-andenc"));
    EXPECT_FALSE(manager->GetBundleRegistry().Find("spinturn_b_blu"));
}

TEST_F(AssetBundleManagerTest, ATechniqueThatDoesNotLoadIsLoggedAndItsContainerCanStillBeUnloaded) {
    WriteContainer("spinturn_b_blu-andenc", "SpinTurn_B_blu", BundleOf("spinturn_b_blu", {"x"}), 2);
    AssetBundleManager* manager = AssetBundleManager::Instance();
    EXPECT_FALSE(manager->GetIndividualAssetBundle(Type::IndividualTechnique, "SpinTurn_B_blu"));
    EXPECT_TRUE(mLog->Contains("AssetBundleManager.LoadAssetBundle ERROR: Unable to load [" +
                               PathOf("spinturn_b_blu-andenc") + "]"));
    // Opening a container and decrypting its content are separate steps: the first worked and left
    // this entry, the second failed on the key. The unload below clears the leftover.
    EXPECT_EQ(manager->GetBundleRegistry().LoadedBundleNames(),
              std::vector<std::string>{"spinturn_b_blu-andenc"});
    EXPECT_TRUE(manager->UnloadIndividualAssetBundle("SpinTurn_B_blu"));
    EXPECT_EQ(manager->GetBundleRegistry().Count(), 0u);

    EXPECT_FALSE(manager->GetIndividualAssetBundle(Type::IndividualTechnique, "VolleyLaces1_B_blu"))
        << "no file";
    EXPECT_TRUE(mLog->Contains("Unable to load [" + PathOf("volleylaces1_b_blu-andenc") + "]"));
}

TEST_F(AssetBundleManagerTest, TechniqueNamesCannotReachOutsideTheResourcesFolder) {
    // A genuine container just outside the folder: nothing may read it.
    WriteContainer("x", "Evil", BundleOf("evil", {"Evil"}));
    // Moved up one level, so ../evil-andenc really exists and the refusal does not come from a
    // missing file.
    fs::rename(mFolder / "x", mRoot / "evil-andenc");
    fs::create_directories(mFolder / "sub");
    // The link's own name is harmless and lies inside the folder; only its target is outside, so
    // the name alone does not give it away.
    fs::create_symlink(mRoot / "evil-andenc", mFolder / "link-andenc");
    AssetBundleManager* manager = AssetBundleManager::Instance();
    // The names cover a parent step, a way out through an existing subfolder, the bare parent, the
    // symbolic link, a control character and a backslash.
    for (const std::string name : {"../Evil", "sub/../../Evil", "..", "Link", "Ev\nil", "a\\b"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(manager->GetIndividualAssetBundle(Type::IndividualTechnique, name));
        EXPECT_FALSE(manager->IsAssetInBundle(Type::IndividualTechnique, name));
    }
    // This call takes the container's file name directly, so it is tried apart from the route
    // through technique names.
    EXPECT_FALSE(manager->LoadIndividualAssetBundle("../evil-andenc", "Evil"));
    EXPECT_FALSE(manager->GetBundleRegistry().Find("evil"));
}

TEST_F(AssetBundleManagerTest, ATechniqueCountsAsBuiltInOnlyWhenItsFileIsThere) {
    WriteTechnique("SpinTurn_B_blu", "SpinTurn_B_blu");
    fs::create_directories(mFolder / "folder_b_blu-andenc");
    AssetBundleManager* manager = AssetBundleManager::Instance();
    // The answer rests on a file being present under the lowered name, so both spellings lead to
    // spinturn_b_blu-andenc.
    EXPECT_TRUE(manager->IsAssetInBundle(Type::IndividualTechnique, "SpinTurn_B_blu"));
    EXPECT_TRUE(manager->IsAssetInBundle(Type::IndividualTechnique, "SPINTURN_B_BLU"));
    EXPECT_FALSE(manager->IsAssetInBundle(Type::IndividualTechnique, "SpinTurn_G_blu"));
    EXPECT_FALSE(manager->IsAssetInBundle(Type::IndividualTechnique, "Folder_B_blu"))
        << "a folder is no file";
    EXPECT_FALSE(manager->IsAssetInBundle(Type::IndividualTechnique, ""));
    EXPECT_FALSE(manager->IsAssetInBundle(Type::IndividualModel, "SpinTurn_B_blu"));
    EXPECT_FALSE(manager->IsAssetInBundle(Type::Unknown, "SpinTurn_B_blu"));
    EXPECT_EQ(manager->GetBundleRegistry().Count(), 0u) << "asking loads nothing";
}

// --- the background loader and plain bundles ------------------------------------------------

TEST_F(AssetBundleManagerTest, TheBackgroundLoaderLoadsBothCollectionsAcrossFrames) {
    WriteModelCollection();
    WriteContainer("techniqueanimationsandenc", "techniqueanimations",
                   BundleOf("techniqueanimations", {"SpinTurn_B_blu"}));
    AssetBundleManager* manager = AssetBundleManager::Instance();
    // The routine advances only while frames are stepped, so StepUntil is what carries it to its
    // end.
    manager->StartRoutine(manager->LoadAllAssetBundlesAsync());
    StepUntil([&] { return manager->AreAssetBundlesLoaded(); });
    ASSERT_TRUE(manager->AreAssetBundlesLoaded());
    EXPECT_TRUE(manager->IsAssetInBundle(Type::CompleteTechniqueCollection, "SpinTurn_B_blu"));
    EXPECT_TRUE(manager->IsAssetInBundle(Type::CompleteModelCollection, "Cone"));
    // Two bundles and not four, because each collection's container is let go after decryption.
    EXPECT_EQ(manager->GetBundleRegistry().Count(), 2u);
}

TEST_F(AssetBundleManagerTest, TheBackgroundLoaderLogsACollectionItCannotLoad) {
    WriteModelCollection();
    AssetBundleManager* manager = AssetBundleManager::Instance();
    manager->StartRoutine(manager->LoadAllAssetBundlesAsync());
    const std::string error = "AssetBundleManager.LoadAllAssetBundlesAsync ERROR: Unable to load [" +
                              PathOf("techniqueanimationsandenc") + "]";
    // Waits for the log line, since AreAssetBundlesLoaded would never turn true with one
    // collection missing.
    StepUntil([&] { return mLog->Contains(error); });
    EXPECT_TRUE(mLog->Contains(error));
    EXPECT_TRUE(manager->GetAssetBundle(Type::CompleteModelCollection));
    EXPECT_FALSE(manager->AreAssetBundlesLoaded());
}

TEST_F(AssetBundleManagerTest, WithoutEncryptionThePlainCollectionLoadsAndTechniquesDoNot) {
    Write(mFolder / "playmodels", BundleOf("playmodels", {"SoccerBall"}));
    WriteTechnique("SpinTurn_B_blu", "SpinTurn_B_blu");
    AssetBundleManager* manager = AssetBundleManager::Instance();
    // Switched off before the first load. No playmodelsandenc file is written here, so the
    // collection can come only from the plain file.
    manager->SetUseEncryptedAssetBundles(false);
    manager->LoadAllAssetBundles();
    EXPECT_TRUE(manager->IsAssetInBundle(Type::CompleteModelCollection, "SoccerBall"));
    // The container is there and its key matches, so the refusal comes from the switch alone.
    EXPECT_FALSE(manager->GetIndividualAssetBundle(Type::IndividualTechnique, "SpinTurn_B_blu"));
    EXPECT_TRUE(mLog->Contains("AssetBundleManager.LoadAssetBundle ERROR: Unable to load [" +
                               PathOf("spinturn_b_blu-andenc") + "]"));
}

// --- what the stored-asset registry asks ---------------------------------------------------

TEST_F(AssetBundleManagerTest, TheRegistrysLookupAnswersFromTheListsAndTheBundles) {
    using Format = StoredAsset::FileFormatEnum;
    WriteModelCollection();
    WriteTechnique("SpinTurn_B_blu", "SpinTurn_B_blu");
    // The lookup is made before the collection is loaded and still sees it afterwards, so it asks
    // the manager at each call and holds no copy of its state.
    const auto lookup = AssetBundleManager::CreateStorageContentLookup();
    // The counts, 4 here and 50 for techniques below, pin the built-in lists; adding or removing
    // an entry means changing the number too.
    EXPECT_EQ(lookup->GetResourceList(Format::Audio).size(), 4u);
    EXPECT_EQ(lookup->GetResourceList(Format::PlaybookModel), PlaybookModelsResourceList::GetResourceList());
    EXPECT_TRUE(lookup->GetResourceList(Format::Playbook).empty());
    EXPECT_EQ(lookup->GetResourceList(Format::Technique).size(), 50u);
    EXPECT_TRUE(lookup->GetResourceList(Format::Image).empty());

    EXPECT_FALSE(lookup->IsAssetInBundle(Format::PlaybookModel, "SoccerBall")) << "not loaded yet";
    AssetBundleManager::Instance()->LoadAllAssetBundles();
    EXPECT_TRUE(lookup->IsAssetInBundle(Format::PlaybookModel, "SoccerBall"));
    EXPECT_TRUE(lookup->GetAssetBundle(Format::PlaybookModel));
    EXPECT_FALSE(lookup->GetAssetBundle(Format::Technique)) << "the technique collection is never loaded";
    EXPECT_FALSE(lookup->GetAssetBundle(Format::Audio));
    // The two questions about techniques have different sources: the collection handle above stays
    // empty, while a single name is answered from its container file.
    EXPECT_TRUE(lookup->IsAssetInBundle(Format::Technique, "SpinTurn_B_blu"));
    EXPECT_FALSE(lookup->IsAssetInBundle(Format::Technique, "ChopTurn_B_blu"));
    EXPECT_FALSE(lookup->IsAssetInBundle(Format::Image, "SoccerBall"));
}

// --- the start-up ----------------------------------------------------------------------------

TEST_F(AssetBundleManagerTest, AQuickStartUpCreatesTheseManagersInOrderAndLoadsTheModels) {
    WriteModelCollection();
    // Restores the default steps, so factories set elsewhere in the process cannot change which
    // managers the start-up creates.
    ApplicationInitialization::ResetStepFactories();
    ApplicationInitialization* init = ApplicationInitialization::Instance();
    init->QuickInit();
    ASSERT_TRUE(init->IsInitialized());
    std::vector<std::string> order;
    // The expected list relies on components being returned in creation order. Filtering by type
    // name lets other managers be added without breaking the test.
    for (Component* component : mEngine->FindObjectsOfType<Component>()) {
        const std::string name = component->GetTypeName();
        if (name == "AssetBundleManager" || name == "AudioManager" || name == "SoundManager" ||
            name == "SpriteManager") {
            order.push_back(name);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"AssetBundleManager", "AudioManager", "SoundManager",
                                               "SpriteManager"}));
    EXPECT_TRUE(AssetBundleManager::Instance()->IsAssetInBundle(Type::CompleteModelCollection, "SoccerBall"));
}

// The build's own resources and settings, as the app finds them: every built-in model name is in
// the model collection the build packed.
TEST(AssetBundleManagerBuild, TheBuildsModelCollectionHoldsEveryBuiltInModel) {
    const std::string resources = KELV_BINARY_DIR "/resources";
    const std::string settingsFile = KELV_BINARY_DIR "/generated/settings.json";
    if (!storage::Files::Exists(resources + "/playmodelsandenc") || !storage::Files::Exists(settingsFile)) {
        GTEST_SKIP() << "the build's resources are not generated (target kelv_content)";
    }
    storage::Settings settings;
    ASSERT_TRUE(storage::Settings::LoadFile(settingsFile, settings));
    // No fixture is used here, so the test sets and resets the global settings and folders itself.
    AppEnvironment::SetSettings(settings);
    storage::DataFolders::SetResourcesPath(resources);
    {
        // The inner block ends the engine, and its managers with it, before the settings and
        // folders are reset.
        Engine engine;
        AssetBundleManager* manager = AssetBundleManager::Instance();
        manager->LoadAllAssetBundles();
        ASSERT_TRUE(manager->GetAssetBundle(Type::CompleteModelCollection));
        for (const std::string& name : PlaybookModelsResourceList::GetResourceList()) {
            EXPECT_TRUE(manager->IsAssetInBundle(Type::CompleteModelCollection, name)) << name;
        }
    }
    AppEnvironment::Reset();
    storage::DataFolders::Reset();
}

}  // namespace
}  // namespace kelv
