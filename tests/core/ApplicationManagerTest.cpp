/*
 * Checks how the application manager translates scene names, switches scenes and carries one
 * parameter record into the next scene. The tests run on a live engine whose splash scene is
 * already loaded, since the manager is fetched from the running engine. Load requests are followed
 * by an engine step before their effect is read, and the record is then taken from the same
 * manager. The last test follows a mode switch into the URI manager's static mode.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/ApplicationManager.h"
#include "core/SceneParameters.h"
#include "core/URIManager.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

namespace kelv {
namespace {

using Id = ApplicationManager::SceneIdentifierEnum;

// What a 3D scene would hand over: the scenes tell records apart by type.
class PlaybookParameters : public SceneParameters {
public:
    std::string mPlaybookAssetID;
};

class ApplicationManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Empty builders are enough, since the tests look only at which scene is active and which
        // record was handed over.
        for (const char* name :
             {"MainScene", "SplashScene", "ThreeDPlaybooksScene", "ThreeDTechniquesScene"}) {
            mEngine.RegisterScene(name, [](Scene&) {});
        }
        mEngine.RegisterScene("mainscene", [](Scene&) {});  // registered, but not one of the four
        ASSERT_TRUE(mEngine.LoadSceneImmediately("SplashScene"));
        mManager = ApplicationManager::Instance();
        ASSERT_NE(mManager, nullptr);
    }
    Engine mEngine;
    ApplicationManager* mManager = nullptr;
};

TEST_F(ApplicationManagerTest, SceneNamesAndIdentifiersMapBothWaysExactly) {
    const std::pair<Id, const char*> table[] = {{Id::MainScene, "MainScene"},
                                                {Id::SplashScene, "SplashScene"},
                                                {Id::ThreeDPlaybooksScene, "ThreeDPlaybooksScene"},
                                                {Id::ThreeDTechniquesScene, "ThreeDTechniquesScene"},
                                                {Id::Unknown, ""}};
    // Unknown and the empty name map to each other, yet count as undefined, hence the comparison
    // with Unknown.
    for (const auto& [id, name] : table) {
        EXPECT_EQ(ApplicationManager::GetSceneNameFromIdentifier(id), name);
        EXPECT_EQ(ApplicationManager::GetSceneIdentifierFromName(name), id);
        EXPECT_EQ(ApplicationManager::IsSceneDefined(id), id != Id::Unknown);
        EXPECT_EQ(ApplicationManager::IsSceneDefined(std::string(name)), id != Id::Unknown);
    }
    for (const char* other : {"mainscene", "MainScene ", "Main", "SplashScene\n"}) {
        EXPECT_EQ(ApplicationManager::GetSceneIdentifierFromName(other), Id::Unknown) << other;
    }
    // Integers cast from outside the enumerators are accepted and give the empty name, as Unknown
    // does.
    EXPECT_EQ(ApplicationManager::GetSceneNameFromIdentifier(static_cast<Id>(-1)), "");
    EXPECT_EQ(ApplicationManager::GetSceneNameFromIdentifier(static_cast<Id>(7)), "");
    EXPECT_FALSE(ApplicationManager::IsSceneDefined(static_cast<Id>(7)));
}

TEST_F(ApplicationManagerTest, AnUndefinedSceneIsNotLoadedAndChangesNothing) {
    auto parameters = std::make_shared<SceneParameters>();
    mManager->LoadSceneWithParameters(Id::MainScene, parameters);
    mEngine.Step(0.25f);
    ASSERT_EQ(mEngine.GetActiveSceneName(), "MainScene");
    // Three refusals in a row: a registered name in the wrong case, the Unknown identifier, and an
    // unregistered name with a new record. The pointer comparison at the end shows that the
    // refused record did not replace the earlier one.
    mManager->LoadScene("mainscene");
    mManager->LoadScene(Id::Unknown);
    mManager->LoadSceneWithParameters("Elsewhere", std::make_shared<SceneParameters>());
    mEngine.Step(0.25f);
    EXPECT_EQ(mEngine.GetActiveSceneName(), "MainScene");
    EXPECT_EQ(mManager->GetSceneParameters(), parameters);
}

TEST_F(ApplicationManagerTest, ParametersReachTheNextSceneAndAPlainLoadForgetsThem) {
    auto record = std::make_shared<PlaybookParameters>();
    record->SetReturnURL("https://example.test/plan");
    record->mPlaybookAssetID = "A1";
    mManager->LoadSceneWithParameters(Id::ThreeDPlaybooksScene, record);
    mEngine.Step(0.25f);
    EXPECT_EQ(mEngine.GetActiveSceneName(), "ThreeDPlaybooksScene");
    EXPECT_EQ(ApplicationManager::Instance(), mManager);  // kept across the load
    // The manager hands out the base type; this cast succeeds only if the derived object itself
    // was kept.
    auto* given = dynamic_cast<PlaybookParameters*>(mManager->GetSceneParameters().get());
    ASSERT_NE(given, nullptr);
    EXPECT_EQ(given->mPlaybookAssetID, "A1");
    EXPECT_EQ(given->GetReturnURL(), "https://example.test/plan");

    mManager->LoadScene(Id::MainScene);
    mEngine.Step(0.25f);
    EXPECT_EQ(mEngine.GetActiveSceneName(), "MainScene");
    EXPECT_EQ(mManager->GetSceneParameters(), nullptr);

    // The manager has let go of the record by now, but the local shared pointer still owns it, so
    // `given` stays valid. Copying into the base type keeps the return address and drops the
    // derived part, which makes the later cast null.
    mManager->LoadSceneWithParameters("ThreeDTechniquesScene", std::make_shared<SceneParameters>(given));
    mEngine.Step(0.25f);
    EXPECT_EQ(mEngine.GetActiveSceneName(), "ThreeDTechniquesScene");
    ASSERT_NE(mManager->GetSceneParameters(), nullptr);
    EXPECT_EQ(mManager->GetSceneParameters()->GetReturnURL(), "https://example.test/plan");
    EXPECT_EQ(dynamic_cast<PlaybookParameters*>(mManager->GetSceneParameters().get()), nullptr);
}

TEST_F(ApplicationManagerTest, ACopyOfNoRecordHasAnEmptyReturnAddress) {
    EXPECT_EQ(SceneParameters(nullptr).GetReturnURL(), "");
    EXPECT_EQ(SceneParameters().GetReturnURL(), "");
}

TEST_F(ApplicationManagerTest, CompletingTheManagerSelectsProductionAndTheModesSwitch) {
    mManager->SetInTestMode();
    EXPECT_TRUE(mManager->IsInTestMode());
    EXPECT_FALSE(mManager->IsInProductionMode());
    mManager->SetInDevelopmentMode();
    EXPECT_TRUE(mManager->IsInDevelopmentMode());
    EXPECT_EQ(URIManager::GetMode(), URIManager::URIManagerModeEnum::Development);
    // Development is set just before, so the step's switch to production shows in both managers.
    ApplicationManagerInitializationStep step;
    EXPECT_TRUE(step.Initialize());
    EXPECT_TRUE(mManager->IsInProductionMode());
    EXPECT_EQ(URIManager::GetMode(), URIManager::URIManagerModeEnum::Production);
}

}  // namespace
}  // namespace kelv
