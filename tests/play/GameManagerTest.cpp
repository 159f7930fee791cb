/*
 * Runs the game manager against a temporary data folder: assets are registered with the storage
 * manager, their encrypted files are written, and loading by asset id goes through lookup,
 * decryption and parsing. A sport is loaded before its configuration, and the sport's field values
 * are written into the shared GameConstants as soon as it is read. Later tests build pools,
 * sequences, props and team colours from the loaded documents. Because GameConstants outlives a
 * single test, its values are saved at the start and put back at the end.
 */
#include "core/InitializationStep.h"
#include "core/StorageManager.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/storage/DataFolders.h"
#include "play/GameConstants.h"
#include "play/GameManager.h"
#include "play/GameModelManager.h"
#include "play/XMLContainerSources.h"
#include "play/XMLPlaybookContainer.h"
#include "tests/play/PlayTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace kelv {
namespace {

using playtest::EncryptDocument;
using playtest::LogCapture;
using playtest::ReadFixture;
using playtest::TempFolder;
using playtest::TestKey;
using Code = GameManager::ErrorCode;

constexpr const char* kSport = "sport-soccer.3pg";
constexpr const char* kConfiguration = "configuration-soccer.3pc";

// Replaces the first occurrence only. If the text is not found, the test is marked as failed but
// carries on with the input unchanged, so later checks may fail as a consequence.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The field values as one record, to put back what a test's loads changed.
struct FieldValues {
    std::string mName = GameConstants::mFieldDefaultMarkingsName;
    // The order of this array must match the indices used in Restore. A field added or moved in
    // one place has to be changed in the other, or values go back into the wrong constants.
    float mValues[8] = {GameConstants::mFieldDefaultStartingLineInYards,
                        GameConstants::mFieldEndzoneLengthInFeet,
                        GameConstants::mFieldLengthInFeet,
                        GameConstants::mFieldLengthInMeters,
                        GameConstants::mFieldWidthInFeet,
                        GameConstants::mFieldWidthInMeters,
                        GameConstants::mFieldHalfLengthInMeters,
                        GameConstants::mFieldHalfWidthInMeters};
    bool mExact = GameConstants::mUseExactPositioning;
    bool mSame = GameConstants::mUseSameDimensionsForAllFields;
    void Restore() const {
        GameConstants::mFieldDefaultMarkingsName = mName;
        GameConstants::mFieldDefaultStartingLineInYards = mValues[0];
        GameConstants::mFieldEndzoneLengthInFeet = mValues[1];
        GameConstants::mFieldLengthInFeet = mValues[2];
        GameConstants::mFieldLengthInMeters = mValues[3];
        GameConstants::mFieldWidthInFeet = mValues[4];
        GameConstants::mFieldWidthInMeters = mValues[5];
        GameConstants::mFieldHalfLengthInMeters = mValues[6];
        GameConstants::mFieldHalfWidthInMeters = mValues[7];
        GameConstants::mUseExactPositioning = mExact;
        GameConstants::mUseSameDimensionsForAllFields = mSame;
    }
};

// Each test gets a new engine, data folder and key. SetUp points storage at that folder and
// supplies the key before any load, and TearDown undoes both and restores the field values, since
// these are global settings that would otherwise leak into the next test.
class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        storage::DataFolders::SetPersistentDataPath(mData.Path(""));
        // The lambda captures its own copy of the key, so the installed source does not refer back
        // to this fixture. It copies 16 bytes, which means the test key must be at least that
        // long.
        const std::vector<uint8_t> key = mKey;
        XMLContainerSources::SetLocalStorageKeySource([key](std::array<uint8_t, 16>& out) {
            std::copy_n(key.begin(), out.size(), out.begin());
            return true;
        });
        mStorage = StorageManager::Instance();
        ASSERT_NE(mStorage, nullptr);
        mGame = GameManager::Instance();
        ASSERT_NE(mGame, nullptr);
    }
    void TearDown() override {
        XMLContainerSources::SetLocalStorageKeySource(nullptr);
        storage::DataFolders::Reset();
        mSavedFields.Restore();
    }

    // Registers the asset and, unless `bytes` is empty, writes its file into the data folder.
    void Store(const std::string& id, const std::string& localName, const std::vector<uint8_t>& bytes,
               bool available = true) {
        // The asset's file name is built from its id, while the local name is separate and can be
        // blank or odd. This lets a test register an asset whose stored file is absent or cannot
        // be named.
        StoredAsset asset;
        asset.SetAssetID(id);
        asset.SetAssetName("Asset " + id);
        asset.SetAssetFileName(id + ".3pg");
        asset.SetFileFormat(StoredAsset::FileFormatEnum::Game);
        asset.SetLocalFileName(localName);
        // Overwriting lets a test store the same id twice, as calling LoadFixtures a second time
        // does. A failed ASSERT in this helper leaves only the helper, so the calling test still
        // runs on.
        ASSERT_EQ(mStorage->RegisterAsset(&asset, StorageManager::UpdateScopeEnum::DeleteExisingAndOverwrite),
                  StorageManager::ErrorsEnum::Success);
        mStorage->SetAssetIDAvailable(id, available);
        if (!bytes.empty()) mData.Write(localName, bytes);
    }
    void StoreEncrypted(const std::string& id, const std::string& text) {
        // Uses the same key that SetUp hands to the storage key source. A file written with
        // another key must go through Store directly.
        Store(id, id + ".3pg", EncryptDocument(text, mKey));
    }
    // The fixture sport as "sport" and the fixture configuration as "config".
    void StoreFixtures() {
        StoreEncrypted("sport", ReadFixture(kSport));
        StoreEncrypted("config", ReadFixture(kConfiguration));
    }
    void LoadFixtures() {
        StoreFixtures();
        ASSERT_EQ(mGame->LoadGameFromAssetIDs("sport", "config"), Code::Success);
    }

    // Declared first, so its initializers read the constants before the other members are built
    // and before any test loads a sport.
    FieldValues mSavedFields;
    TempFolder mData;
    std::vector<uint8_t> mKey = TestKey(0x5a);
    // As a member, the engine exists before SetUp asks for the two manager instances and is
    // destroyed only after TearDown has finished.
    Engine mEngine;
    StorageManager* mStorage = nullptr;
    GameManager* mGame = nullptr;
};

// ---- Loading --------------------------------------------------------------------------------

TEST_F(GameManagerTest, TheEncryptedFixturesLoadAndSetTheFieldValues) {
    LoadFixtures();
    EXPECT_TRUE(mGame->HaveGameFilesBeenLoaded());
    ASSERT_NE(mGame->GetGameContainer(), nullptr);
    ASSERT_NE(mGame->GetGameConfigurationContainer(), nullptr);

    // The expected value is 30 x 0.333333 + 0.5 = 10.49999. The truncated factor keeps it just
    // below 10.5, which the next check pins down.
    EXPECT_NEAR(GameConstants::mFieldDefaultStartingLineInYards, 30.f * 0.333333f + 0.5f, 1e-5f);
    EXPECT_LT(GameConstants::mFieldDefaultStartingLineInYards, 10.5f);  // not rounded to whole yards
    EXPECT_FLOAT_EQ(GameConstants::mFieldEndzoneLengthInFeet, 30.f);
    EXPECT_FLOAT_EQ(GameConstants::mFieldLengthInFeet, 360.f);
    EXPECT_FLOAT_EQ(GameConstants::mFieldLengthInMeters, 109.728f);
    EXPECT_FLOAT_EQ(GameConstants::mFieldWidthInFeet, 160.f);
    EXPECT_FLOAT_EQ(GameConstants::mFieldWidthInMeters, 48.768f);
    // The half sizes are negative: 360 ft is 109.728 m, and half of that with the sign turned is
    // -54.864. Code that uses them as distances must allow for the sign.
    EXPECT_FLOAT_EQ(GameConstants::mFieldHalfLengthInMeters, -54.864f);
    EXPECT_FLOAT_EQ(GameConstants::mFieldHalfWidthInMeters, -24.384f);
    EXPECT_FALSE(GameConstants::mUseExactPositioning);
    EXPECT_TRUE(GameConstants::mUseSameDimensionsForAllFields);
    EXPECT_EQ(GameConstants::mFieldDefaultMarkingsName, "SoccerField");

    EXPECT_EQ(mGame->GetNumPlayersPerTeam(), 11);
    EXPECT_EQ(mGame->GetNumTeamsPerGame(), 2);
    EXPECT_EQ(mGame->GetTeams(), (std::vector<std::string>{"Offense", "Defense"}));
    XMLPlaybookContainer playbook;
    // A default-constructed playbook counts as compatible, so the only refusal checked here is the
    // null pointer.
    EXPECT_TRUE(mGame->IsPlaybookFileCompatible(&playbook));
    EXPECT_FALSE(mGame->IsPlaybookFileCompatible(nullptr));
}

TEST_F(GameManagerTest, FailuresGiveTheirResultAndNeverCrash) {
    const std::string sport = ReadFixture(kSport);
    Store("plain", "plain.3pg", std::vector<uint8_t>(sport.begin(), sport.end()));
    // The content is the valid sport and only the key differs, so the failure comes from
    // decryption. The plain entry above covers the opposite case, a readable document that was not
    // encrypted.
    Store("wrongkey", "wrongkey.3pg", EncryptDocument(sport, TestKey(0x11)));
    StoreEncrypted("wrongroot", ReadFixture("playbook-basic.3px"));
    // Well-formed and correctly encrypted, but a word stands where a number is needed, so it has
    // to fail while values are read.
    StoreEncrypted("garbage", "<Game><Fields><AllLengthInFeet>wide</AllLengthInFeet></Fields></Game>");
    // Registered and marked available, yet no file is written. This separates UnableToLoadFile
    // from AssetNotAvailable, which the next entry gets although its file does exist.
    Store("nofile", "nofile.3pg", {});
    Store("unavailable", "unavailable.3pg", EncryptDocument(sport, mKey), false);
    // A blank local name is reported as a nonexistent asset, the same result as for an id that was
    // never registered. The name ".." does get as far as the file load and fails there.
    Store("blankname", "", {});
    Store("dots", "..", {});

    const struct {
        const char* id;
        Code expected;
    } cases[] = {
        {"unknown", Code::AssetNonExistant},      {"blankname", Code::AssetNonExistant},
        {"unavailable", Code::AssetNotAvailable}, {"nofile", Code::UnableToLoadFile},
        {"plain", Code::UnableToLoadFile},        {"wrongkey", Code::UnableToLoadFile},
        {"wrongroot", Code::UnableToLoadFile},    {"garbage", Code::UnableToLoadFile},
        {"dots", Code::UnableToLoadFile},
    };
    StoreFixtures();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // As the sport, and as the configuration of a good sport.
        EXPECT_EQ(mGame->LoadGameFromAssetIDs(c.id, "config"), c.expected);
        EXPECT_FALSE(mGame->HaveGameFilesBeenLoaded());
        EXPECT_EQ(mGame->LoadGameFromAssetIDs("sport", c.id), c.expected);
        EXPECT_FALSE(mGame->HaveGameFilesBeenLoaded());
        // The good sport was read before the configuration failed and is kept, so a non-null game
        // container does not mean that the whole load succeeded. HaveGameFilesBeenLoaded is the
        // check for that.
        EXPECT_NE(mGame->GetGameContainer(), nullptr);
    }
}

TEST_F(GameManagerTest, AFailedLoadDropsTheDocumentItWasReading) {
    LoadFixtures();
    Store("blankname", "", {});
    // The tags are left unclosed, so the file decrypts but does not parse.
    StoreEncrypted("broken", "<Configuration><TeamColors>");
    EXPECT_EQ(mGame->LoadGameFromAssetIDs("sport", "broken"), Code::UnableToLoadFile);
    EXPECT_EQ(mGame->GetGameConfigurationContainer(), nullptr);
    // A full load puts a configuration back, so the null after the next failure shows that it was
    // dropped and not merely still absent. That failure happens at the asset lookup, before any
    // file is read.
    LoadFixtures();
    EXPECT_EQ(mGame->LoadGameFromAssetIDs("sport", "blankname"), Code::AssetNonExistant);
    EXPECT_EQ(mGame->GetGameConfigurationContainer(), nullptr);
    EXPECT_EQ(mGame->LoadGameFromAssetIDs("blankname", "config"), Code::AssetNonExistant);
    EXPECT_EQ(mGame->GetGameContainer(), nullptr);
    // Nothing to build from any more.
    mGame->BuildAssetFileBaseNameList();
    EXPECT_TRUE(mGame->GetAssetFileBaseNameList().empty());
    // Without a sport the team list is nullopt rather than an empty vector, while the player count
    // falls back to 0.
    EXPECT_EQ(mGame->GetTeams(), std::nullopt);
    EXPECT_EQ(mGame->GetNumPlayersPerTeam(), 0);
}

TEST_F(GameManagerTest, AConfigurationFailureKeepsTheNewSportsFieldValues) {
    LoadFixtures();
    // 300 ft is 91.44 m, so the half length becomes -45.72. The fixture's own length would leave
    // -54.864, which makes it visible whose values are in force after the failure.
    std::string smaller = Replaced(ReadFixture(kSport), "<AllLengthInFeet>360", "<AllLengthInFeet>300");
    smaller = Replaced(smaller, "<UseExactPositioning>false", "<UseExactPositioning>true");
    StoreEncrypted("smaller", smaller);
    EXPECT_EQ(mGame->LoadGameFromAssetIDs("smaller", "missing"), Code::AssetNonExistant);
    EXPECT_FALSE(mGame->HaveGameFilesBeenLoaded());
    EXPECT_FLOAT_EQ(GameConstants::mFieldLengthInFeet, 300.f);
    EXPECT_FLOAT_EQ(GameConstants::mFieldHalfLengthInMeters, -45.72f);
    EXPECT_TRUE(GameConstants::mUseExactPositioning);
}

TEST_F(GameManagerTest, MarkingsNameFallsBackToDefault) {
    const std::string sport = ReadFixture(kSport);
    const size_t from = sport.find("<Field Name=");
    // Cuts out the first Field element from its opening tag to the end of its closing tag. The
    // length of the closing tag is added because find returns where it starts.
    const size_t to = sport.find("</Field>", from) + std::string("</Field>").size();
    StoreEncrypted("nofields", sport.substr(0, from) + sport.substr(to));
    StoreEncrypted("unnamed", Replaced(sport, "<Field Name=\"SoccerField\"", "<Field"));
    StoreEncrypted("config", ReadFixture(kConfiguration));
    for (const char* id : {"nofields", "unnamed"}) {
        // Cleared on each round because the first round leaves "Default" behind, and the second
        // would then pass even if its load set nothing.
        GameConstants::mFieldDefaultMarkingsName.clear();
        EXPECT_EQ(mGame->LoadGameFromAssetIDs(id, "config"), Code::Success) << id;
        EXPECT_EQ(GameConstants::mFieldDefaultMarkingsName, "Default") << id;
    }
}

// ---- What the scene builds from the sport ---------------------------------------------------

TEST_F(GameManagerTest, BaseNamesAreUniqueInDocumentOrderAndHandedOutLive) {
    LoadFixtures();
    mGame->BuildAssetFileBaseNameList();
    const std::vector<std::string> expected = {"PlayerIdle", "PlayerRun1", "PlayerRun2", "PlayerRun3",
                                               "PlayerRun4", "SoccerBall", "Goal",       "SoccerField"};
    EXPECT_EQ(mGame->GetAssetFileBaseNameList(), expected);
    // The getter hands out a reference to the manager's own list, so removing an entry here
    // changes what the next call returns. Building again starts afresh instead of appending, which
    // brings back the full list without duplicates.
    mGame->GetAssetFileBaseNameList().pop_back();
    EXPECT_EQ(mGame->GetAssetFileBaseNameList().size(), expected.size() - 1);
    mGame->BuildAssetFileBaseNameList();
    EXPECT_EQ(mGame->GetAssetFileBaseNameList(), expected);
}

// Stands in for the model pools: records each pool asked for.
struct FakeModelManager {
    struct Pool {
        std::string mModelName;
        bool mStandIn = false;
        bool mCollider = false;
    };
    // Kept beside the map because the map sorts by name and would lose the order in which pools
    // were requested.
    std::vector<std::string> mOrder;
    std::map<std::string, Pool> mPools;
    const Pool* GetModelPoolByPoolName(const std::string& name) const {
        auto found = mPools.find(name);
        return found == mPools.end() ? nullptr : &found->second;
    }
    void CreateModelPool(const std::string& poolName, std::unique_ptr<ModelOfEntity> model, bool standIn,
                         bool collider) {
        // The model is owned by this call and destroyed when it returns, so only its name is kept
        // in the record.
        ASSERT_NE(model, nullptr);
        mOrder.push_back(poolName);
        mPools[poolName] = Pool{model->mName, standIn, collider};
    }
};

TEST_F(GameManagerTest, ModelPoolsFollowTheirSetAndTheFirstListingDecides) {
    std::string sport = ReadFixture(kSport);
    // The field's model under a name of its own, and the ball listed again in the static set.
    sport = Replaced(sport, "<Model Name=\"SoccerField\"", "<Model Name=\"PitchMesh\"");
    sport = Replaced(
        sport, "<Models Name=\"Static\">",
        "<Models Name=\"Static\"><Model Name=\"SoccerBall\"><FileName>Models/SoccerBall.fbx</FileName>"
        "</Model><Model Name=\"NoFile\"></Model>");
    StoreEncrypted("sport", sport);
    StoreEncrypted("config", ReadFixture(kConfiguration));
    ASSERT_EQ(mGame->LoadGameFromAssetIDs("sport", "config"), Code::Success);

    FakeModelManager manager;
    mGame->GenerateGameModelManager(manager);
    EXPECT_EQ(manager.mOrder,
              (std::vector<std::string>{"PlayerIdle", "PlayerRun1", "PlayerRun2", "PlayerRun3", "PlayerRun4",
                                        "SoccerBall", "Goal", "SoccerField"}));
    const auto& pools = manager.mPools;
    EXPECT_TRUE(pools.at("PlayerIdle").mStandIn && pools.at("PlayerIdle").mCollider);
    EXPECT_TRUE(pools.at("SoccerBall").mStandIn && pools.at("SoccerBall").mCollider);
    EXPECT_FALSE(pools.at("Goal").mStandIn || pools.at("Goal").mCollider);
    EXPECT_FALSE(pools.at("SoccerField").mStandIn);
    EXPECT_TRUE(pools.at("SoccerField").mCollider);
    // The pool is named after the model's file, SoccerField, while the model inside keeps the name
    // from the document. Lookups by pool name must therefore use the file's base name.
    EXPECT_EQ(pools.at("SoccerField").mModelName, "PitchMesh");
}

TEST_F(GameManagerTest, TheModelManagerGetsStandInsOnlyWhereTheSetAllowsThem) {
    LoadFixtures();
    // No content bundle holds any model here: every pool but the static goal's is a stand-in.
    std::unique_ptr<GameModelManager> manager = mGame->GenerateGameModelManager();
    ASSERT_NE(manager, nullptr);
    std::vector<std::string> names;
    for (const auto& pool : manager->Pools()) {
        names.push_back(pool->PoolName);
        EXPECT_TRUE(pool->IsStandIn) << pool->PoolName;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"PlayerIdle", "PlayerRun1", "PlayerRun2", "PlayerRun3",
                                               "PlayerRun4", "SoccerBall"}));
}

TEST_F(GameManagerTest, GeneratorsWithoutASportLogAndGiveNothing) {
    // Capturing starts before the generators run, since their messages are checked at the end. No
    // sport has been loaded in this test.
    LogCapture log;
    FakeModelManager manager;
    mGame->GenerateGameModelManager(manager);
    EXPECT_TRUE(manager.mOrder.empty());
    std::unique_ptr<GameModelManager> real = mGame->GenerateGameModelManager();
    // The two generators differ when there is no sport: this one returns an empty manager, while
    // the sequence generator returns null. Callers need a null check only for the latter.
    ASSERT_NE(real, nullptr);
    EXPECT_TRUE(real->Pools().empty());
    EXPECT_EQ(mGame->GenerateModelSequenceManager(), nullptr);
    EXPECT_TRUE(mGame->GetStaticModelsAsEntityProps().empty());
    EXPECT_TRUE(log.Contains(GameManager::NoXMLForModelManagerError));
    EXPECT_TRUE(log.Contains(GameManager::NoXMLForSequenceManagerError));
}

TEST_F(GameManagerTest, SequencesAndStaticPropsComeFromTheSport) {
    LoadFixtures();
    std::unique_ptr<ModelSequenceManager> sequences = mGame->GenerateModelSequenceManager();
    ASSERT_NE(sequences, nullptr);
    ASSERT_EQ(sequences->mSequences.size(), 1u);
    const ModelSequence* run = sequences->GetModelSequenceByName("Run");
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run->mSequence.size(), 4u);
    EXPECT_FLOAT_EQ(run->mStride, 1.f);

    const std::vector<std::unique_ptr<EntityProp>> props = mGame->GetStaticModelsAsEntityProps();
    ASSERT_EQ(props.size(), 1u);
    const EntityProp& goal = *props[0];
    EXPECT_EQ(goal.mName, "Goal");
    EXPECT_EQ(goal.m3DModelName, "Goal");
    // A new empty prop is hidden and placed on the field. Props made from static models must have
    // both changed, to visible and World, or the goal would not show up where it belongs.
    EXPECT_EQ(goal.GetPlacement(), EntityProp::PlacementEnum::World);
    EXPECT_TRUE(goal.mVisible);
    EXPECT_EQ(goal.m2DScale, Vector2(2.f, 2.f));
    EXPECT_EQ(goal.m3DScale, Vector3(2.f, 2.f, 2.f));
}

// ---- Team colours ---------------------------------------------------------------------------

TEST_F(GameManagerTest, BrandingRecoloursMatchingMaterialsOfTheTeamsSet) {
    LoadFixtures();
    // White is the colour these new materials have before branding, so it stands for "not
    // recoloured" in the table.
    const Color white(1.f, 1.f, 1.f, 1.f);
    const Color glow(0.5f, 0.5f, 0.f, 1.f);
    const Color red(0.85f, 0.1f, 0.1f, 1.f);
    const Color blue(0.1f, 0.2f, 0.9f, 1.f);
    const struct {
        const char* team;
        const char* model;
        // Suffixes such as "(Clone)" and "(Instance)", even several in a row, are ignored when the
        // name is matched, so "Jersey (Clone) (Instance)" still finds the record for "Jersey".
        const char* material;  // the shared material's name
        Color jersey;
        // Separate from the colour because emission goes off once the model is found in the team's
        // set, even if no material matches. The "Shirt" row shows this: it stays white but loses
        // its glow.
        bool emissionOff;
    } cases[] = {
        {"Offense", "PlayerIdle", "Jersey", red, true},
        {"Defense", "PlayerIdle", "Jersey", blue, true},
        {"Offense", "PlayerIdle", "Jersey(Clone)", red, true},
        {"Offense", "PlayerRun1", "Jersey (Clone) (Instance)", red, true},
        {"Defense", "PlayerRun1", "Jersey", white, false},  // not in the visitor set
        {"Home", "PlayerIdle", "Jersey", white, false},
        {"Offense", "", "Jersey", white, false},
        {"Offense", "PlayerIdle", "Shirt", white, true},  // no record of that name
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.team) + " " + c.model + " " + c.material);
        SceneObject* object = SceneObject::Create("Player");
        ASSERT_NE(object, nullptr);
        MeshRenderer* renderer = object->AddComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        std::shared_ptr<Material> jersey = Material::Create(c.material);
        std::shared_ptr<Material> skin = Material::Create("Skin");
        for (const auto& m : {jersey, skin}) {
            // Both materials begin with emission on and a visible glow, so switching it off can be
            // observed, and so can leaving it alone.
            m->EnableKeyword("_EMISSION");
            m->SetColor(MaterialProperty::EmissionColor, glow);
        }
        renderer->SetSharedMaterials({jersey, skin});

        // The arguments are team, model and object. The team selects the set and the model must be
        // listed there: "Defense" with PlayerRun1 changes nothing, while "Offense" with the same
        // model turns the jersey red.
        mGame->ApplyTeamBranding(c.team, c.model, object);
        const std::vector<std::shared_ptr<Material>> own = renderer->GetMaterials();
        ASSERT_EQ(own.size(), 2u);
        EXPECT_EQ(own[0]->GetColor(), c.jersey);
        EXPECT_EQ(own[1]->GetColor(), white);  // the home and visitor sets colour only the jersey
        // Skin is checked along with the jersey: its colour is untouched, but its emission follows
        // the same rule, going off to opaque black or keeping the glow.
        for (const auto& m : own) {
            EXPECT_EQ(m->IsKeywordEnabled("_EMISSION"), !c.emissionOff);
            EXPECT_EQ(m->GetColor(MaterialProperty::EmissionColor),
                      c.emissionOff ? Color(0.f, 0.f, 0.f, 1.f) : glow);
        }
    }
}

TEST_F(GameManagerTest, BrandingWithoutSomethingToBrandChangesNothing) {
    SceneObject* bare = SceneObject::Create("Bare");
    ASSERT_NE(bare, nullptr);
    // This call has to come before LoadFixtures, as it covers branding while no configuration is
    // loaded. After that point each call lacks something else: the object, the renderer or the
    // materials.
    mGame->ApplyTeamBranding("Offense", "PlayerIdle", bare);  // no configuration yet
    LoadFixtures();
    mGame->ApplyTeamBranding("Offense", "PlayerIdle", nullptr);
    mGame->ApplyTeamBranding("Offense", "PlayerIdle", bare);  // no renderer
    SceneObject* empty = SceneObject::Create("NoMaterials");
    ASSERT_NE(empty, nullptr);
    ASSERT_NE(empty->AddComponent<MeshRenderer>(), nullptr);
    mGame->ApplyTeamBranding("Offense", "PlayerIdle", empty);
    // Branding must not add materials to a renderer that has none.
    EXPECT_EQ(empty->GetComponent<MeshRenderer>()->GetMaterialCount(), 0u);
}

// ---- Start-up -------------------------------------------------------------------------------

TEST_F(GameManagerTest, TheStartUpStepReportsTheManager) {
    GameManagerInitializationStep step;
    EXPECT_EQ(step.GetStartupMessage(), "GameManagerInitializationStep");
    EXPECT_EQ(step.GetInitializationName(), InitializationStepEnum::GameManager);
    // The success message and error list are read only after this call, because they report its
    // outcome. The startup message and the step's name are available beforehand.
    EXPECT_TRUE(step.Initialize());
    EXPECT_EQ(step.GetSuccessMessage(), "GameManager initialized");
    EXPECT_TRUE(step.GetErrorList().empty());
}

}  // namespace
}  // namespace kelv
