/*
 * Checks how GameModelManager creates pools, lends out instances and takes them back, using
 * callbacks in place of real assets. One callback says whether an asset exists; the other makes an
 * instance and, in the fixture's version, counts it, which lets a test tell a reused instance from
 * a new one. The usual path is to create a pool from a ModelOfEntity, ask for an instance by model
 * or pool name, then release it with a flag saying whether its collider was fixed. The last test
 * stands apart and covers turning emission off on a renderer's materials.
 */
#include "platform/physics/MeshCollider.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Engine.h"
#include "play/GameModelManager.h"
#include "play/VisualizationConversion.h"
#include "tests/play/PlayTestSupport.h"

#include <gtest/gtest.h>
#include <set>

namespace kelv {
namespace {

std::unique_ptr<ModelOfEntity> Model(const std::string& name, const std::string& file) {
    auto model = std::make_unique<ModelOfEntity>();
    model->mName = name;
    model->mFileName = file;
    return model;
}

class ModelPoolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mManager = std::make_unique<GameModelManager>();
        // Two models exist; every made object is a plain object named after its asset.
        mManager->SetModelSource(
            [](const std::string& asset) { return asset == "Runner" || asset == "Ball"; },
            [this](GameModelPool& pool) {
                ++mMade;
                return SceneObject::Create(pool.AssetName);
            });
    }

    // Members are destroyed in reverse order, so the manager goes while the engine is still alive.
    Engine mEngine;
    std::unique_ptr<GameModelManager> mManager;
    int mMade = 0;
};

TEST_F(ModelPoolsTest, PoolsFromExistingAndMissingModels) {
    GameModelPool* runner =
        mManager->CreateModelPool("RunnerPose", Model("Runner1", "Models/Runner.fbx"), true, true);
    ASSERT_NE(runner, nullptr);
    EXPECT_FALSE(runner->IsStandIn);
    // The asset name comes from the file name: "Models/Runner.fbx" loses its folder and extension
    // and becomes "Runner", which the fixture's source knows.
    EXPECT_EQ(runner->AssetName, "Runner");
    EXPECT_EQ(runner->ModelName, "Runner1");
    EXPECT_TRUE(runner->CreateMeshCollider);
    EXPECT_TRUE(runner->NeedsMeshColliderFix);
    // An existing pool name gives the same pool back.
    EXPECT_EQ(mManager->CreateModelPool("RunnerPose", Model("Other", "Ball.fbx"), true, false), runner);

    // Missing: a placeholder pool when allowed (other sets), nothing when not ("Static" set).
    GameModelPool* cone = mManager->CreateModelPool("Cone", Model("Cone", "Cone.fbx"), true, true);
    ASSERT_NE(cone, nullptr);
    EXPECT_TRUE(cone->IsStandIn);
    EXPECT_TRUE(mManager->IsModelPoolStandIn("Cone"));
    EXPECT_EQ(mManager->CreateModelPool("Stands", Model("Stands", "Stands.fbx"), false, false), nullptr);
    EXPECT_FALSE(mManager->IsModelPoolAvailable("Stands"));

    // Refusals.
    EXPECT_EQ(mManager->CreateModelPool(" ", Model("X", "Runner.fbx"), true, true), nullptr);
    EXPECT_EQ(mManager->CreateModelPool("X", nullptr, true, true), nullptr);
    // Only "RunnerPose" and "Cone" count. The repeated name and the refused calls left no extra
    // pool behind.
    EXPECT_EQ(mManager->Pools().size(), 2u);
    EXPECT_GT(cone->UniqueID(), runner->UniqueID());
}

TEST_F(ModelPoolsTest, UnsafeFileNamesNeverReachTheModelSource) {
    std::vector<std::string> asked;
    // This source would accept any name and records each one it is asked about. No make callback
    // is needed because the test requests no instance.
    mManager->SetModelSource(
        [&](const std::string& asset) {
            asked.push_back(asset);
            return true;
        },
        nullptr);
    for (const char* file : {"..", "a/..", "Run%ner.fbx", "Run\"ner"}) {
        GameModelPool* pool = mManager->CreateModelPool(file, Model(file, file), true, false);
        ASSERT_NE(pool, nullptr) << file;
        EXPECT_TRUE(pool->IsStandIn) << file;
    }
    EXPECT_TRUE(asked.empty());
}

TEST_F(ModelPoolsTest, StandInInstancesAreSmallCylinders) {
    mManager->CreateModelPool("Cone", Model("Cone", "Cone.fbx"), true, true);
    bool fix = false;
    SceneObject* object = mManager->GetModelInstanceByModelName("Cone", fix);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetTransform().GetLocalScale(), VisualizationConversion::StandInGameModelScale);
    EXPECT_NE(object->GetComponent<MeshRenderer>(), nullptr);
    EXPECT_EQ(mMade, 0);
}

TEST_F(ModelPoolsTest, ReserveReuseAndColliderFixFlag) {
    mManager->CreateModelPool("Runner1", Model("Runner1", "Runner.fbx"), true, true);
    bool fix = false;
    // The second argument allows a new instance to be made when none is free; the third reports
    // whether the caller still has to fix the collider.
    SceneObject* first = mManager->ReserveInstanceOfModelByModelName("Runner1", true, fix);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(fix);  // a collider was added and the pool needs the fix
    // The fixture makes plain objects, so this collider can only have come from the manager.
    EXPECT_NE(first->GetComponent<MeshCollider>(), nullptr);
    EXPECT_EQ(first->GetTransform().GetLocalScale(), Vector3(100.f));

    // Nothing free and no creation: none.
    EXPECT_EQ(mManager->ReserveInstanceOfModelByModelName("Runner1", false, fix), nullptr);
    // The flag was true after the first call, so this shows that it is also written when no
    // instance is returned.
    EXPECT_FALSE(fix);
    EXPECT_FALSE(mManager->IsModelInstanceAvailable("Runner1"));
    SceneObject* second = mManager->GetModelInstanceByModelName("Runner1", fix);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    // The first instance is still out, so the second request had to make another.
    EXPECT_EQ(mMade, 2);

    // Released as fixed: handed out again, flag false, lying under the hidden container.
    SceneObject holder("Holder");
    mManager->ReleaseInstanceOfModel("Runner1", first, true);
    ASSERT_NE(mManager->GetModelContainer(), nullptr);
    EXPECT_EQ(first->GetTransform().GetParent(), &mManager->GetModelContainer()->GetTransform());
    EXPECT_FALSE(first->IsActiveInHierarchy());
    EXPECT_TRUE(mManager->IsModelInstanceAvailable("Runner1"));
    EXPECT_EQ(mManager->GetModelInstanceByModelName("Runner1", fix), first);
    EXPECT_FALSE(fix);
    EXPECT_EQ(mMade, 2);

    // Released unfixed: the flag is true again.
    mManager->ReleaseInstanceOfModel("Runner1", first, false);
    EXPECT_EQ(mManager->GetModelInstanceByModelName("Runner1", fix), first);
    EXPECT_TRUE(fix);
}

// Three mismatches are tried: a foreign object with a known model, a pooled object under an
// unknown model name, and one under an empty name.
TEST_F(ModelPoolsTest, ReleasingAnUnknownObjectChangesNothing) {
    mManager->CreateModelPool("Runner1", Model("Runner1", "Runner.fbx"), true, true);
    bool fix = false;
    SceneObject* held = mManager->GetModelInstanceByModelName("Runner1", fix);
    SceneObject* stranger = SceneObject::Create("Stranger");
    mManager->ReleaseInstanceOfModel("Runner1", stranger, true);
    mManager->ReleaseInstanceOfModel("NoSuchModel", held, true);
    mManager->ReleaseInstanceOfModel("", held, true);
    EXPECT_EQ(stranger->GetTransform().GetParent(), nullptr);
    EXPECT_EQ(held->GetTransform().GetParent(), nullptr);
    // The held instance still counts as lent out, and the stranger was not taken into the pool.
    EXPECT_FALSE(mManager->IsModelInstanceAvailable("Runner1"));
}

TEST_F(ModelPoolsTest, LookupByModelNameFindsTheFirstPoolOfThatModel) {
    GameModelPool* sport = mManager->CreateModelPool("Ball1", Model("Ball1", "Ball.fbx"), true, true);
    // Both pools carry the model name "Ball1", so only the pool name tells them apart; a lookup by
    // model name gives the one created first.
    GameModelPool* field = mManager->CreateModelPool("SoccerField", Model("Ball1", "Ball.fbx"), false, true);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(mManager->GetModelPoolByModelName("Ball1"), sport);
    EXPECT_EQ(mManager->GetModelPoolByPoolName("SoccerField"), field);
    EXPECT_EQ(mManager->GetModelPoolByPoolName(""), nullptr);
    bool fix = false;
    // An empty or unknown pool name yields nothing even though creation is allowed.
    EXPECT_EQ(mManager->ReserveInstanceOfModelByPoolName("", true, fix), nullptr);
    EXPECT_EQ(mManager->ReserveInstanceOfModelByPoolName("Missing", true, fix), nullptr);
}

TEST_F(ModelPoolsTest, FailedMakeGivesNoneWithOneLogLine) {
    mManager->SetModelSource([](const std::string&) { return true; }, [](GameModelPool&) { return nullptr; });
    mManager->CreateModelPool("Runner1", Model("Runner1", "Runner.fbx"), true, true);
    playtest::LogCapture log;
    // Starts as true so that the check below proves the failed call resets it.
    bool fix = true;
    EXPECT_EQ(mManager->GetModelInstanceByModelName("Runner1", fix), nullptr);
    EXPECT_FALSE(fix);
    EXPECT_TRUE(
        log.Contains("[GameModelManager.ReserveInstanceOfModel] Unable to Instantiate model [Runner]"));
    // A failed make must not leave an empty entry in the pool, where it could later be handed out.
    EXPECT_TRUE(mManager->GetModelPoolByModelName("Runner1")->ModelInstances.empty());
}

TEST_F(ModelPoolsTest, EmissionOffOnEveryMaterial) {
    SceneObject* object = SceneObject::Create("Lit");
    auto* renderer = object->AddComponent<MeshRenderer>();
    auto a = Material::Create("a");
    auto b = Material::Create("b");
    for (auto& m : {a, b}) {
        m->EnableKeyword("_EMISSION");
        m->SetColor(MaterialProperty::EmissionColor, Colors::White);
        m->SetGlobalIlluminationFlags(GlobalIlluminationFlags::RealtimeEmissive);
    }
    // Two materials are set so that handling only the first would fail the checks.
    renderer->SetSharedMaterials({a, b});
    MaterialUtil::SetEmissiveColorToOff(renderer);
    // A null renderer must be tolerated.
    MaterialUtil::SetEmissiveColorToOff(nullptr);
    for (auto& m : {a, b}) {
        EXPECT_FALSE(m->IsKeywordEnabled("_EMISSION"));
        EXPECT_EQ(m->GetColor(MaterialProperty::EmissionColor), Colors::Black);
        EXPECT_EQ(m->GetGlobalIlluminationFlags(), GlobalIlluminationFlags::EmissiveIsBlack);
    }
}

}  // namespace
}  // namespace kelv
