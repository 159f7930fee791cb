// Building a fixture playbook into a scene and posing it from the play clock.
#include "platform/physics/MeshCollider.h"
#include "platform/render/LineRenderer.h"
#include "platform/scene/Engine.h"
#include "play/EntityBall.h"
#include "play/EntityBallComponent.h"
#include "play/EntityBox.h"
#include "play/EntityBoxComponent.h"
#include "play/EntityDisplayedComponent.h"
#include "play/EntityFieldComponent.h"
#include "play/EntityPlay.h"
#include "play/EntityPlayer.h"
#include "play/EntityPlayerComponent.h"
#include "play/EntityPropComponent.h"
#include "play/EntityRoute.h"
#include "play/EntityRouteComponent.h"
#include "play/EntityStaticModelComponent.h"
#include "play/EntityTeam.h"
#include "play/EntityTrailComponent.h"
#include "play/EntityWaypoint.h"
#include "play/GameConstants.h"
#include "play/GameModelManager.h"
#include "play/PlayBuilder.h"
#include "play/PlayClock.h"
#include "play/PlayManager.h"
#include "play/PlayTemplates.h"
#include "play/VisualizationConversion.h"
#include "play/XMLPlaybookContainer.h"
#include "tests/play/PlayTestSupport.h"

#include <gtest/gtest.h>
#include <set>

namespace kelv {
namespace {

// Takes the place of the play controls and records what the builder sends. Name and audio go into
// one list, so their order can be checked; the other values keep only the latest call.
class RecordingBar : public PlayControlsInterface {
public:
    void SetPlayName(const std::string& name) override { calls.push_back("name " + name); }
    void SetAnimationLength(float seconds) override { length = seconds; }
    void SetAnimationState(AnimationStateEnum state) override {
        stopped = state == AnimationStateEnum::Stopped;
    }
    void SetCurrentPlayTimeInSeconds(float seconds) override { time = seconds; }
    void SetAudioToPlay(const std::string& assetID) override { calls.push_back("audio " + assetID); }
    std::vector<std::string> calls;
    // Length and time start at -1 so that a call that never came differs from one that passed 0.
    float length = -1.f;
    float time = -1.f;
    bool stopped = false;
};

// Keeps static settings from leaking between tests. The members copy the GameConstants values on
// construction and the destructor writes them back. VisualizationConversion is not copied but
// reset at both ends, so a test starts from its defaults whatever ran before.
struct SavedGlobals {
    SavedGlobals() { VisualizationConversion::Reset(); }
    ~SavedGlobals() {
        VisualizationConversion::Reset();
        GameConstants::mUseExactPositioning = exact;
        GameConstants::mFieldWidthInFeet = widthFt;
        GameConstants::mFieldLengthInFeet = lengthFt;
        GameConstants::mFieldEndzoneLengthInFeet = endzoneFt;
        GameConstants::mFieldWidthInMeters = widthM;
        GameConstants::mFieldLengthInMeters = lengthM;
        GameConstants::mFieldHalfWidthInMeters = halfWidthM;
        GameConstants::mFieldHalfLengthInMeters = halfLengthM;
        // The clock goes back to zero, not to the value it had before the test.
        PlayClock::SetCurrentPlayTimeInSeconds(0.f);
    }
    // These initialisers run before the constructor body, so the values are taken before anything
    // in the test can change them.
    bool exact = GameConstants::mUseExactPositioning;
    float widthFt = GameConstants::mFieldWidthInFeet, lengthFt = GameConstants::mFieldLengthInFeet;
    float endzoneFt = GameConstants::mFieldEndzoneLengthInFeet;
    float widthM = GameConstants::mFieldWidthInMeters, lengthM = GameConstants::mFieldLengthInMeters;
    float halfWidthM = GameConstants::mFieldHalfWidthInMeters,
          halfLengthM = GameConstants::mFieldHalfLengthInMeters;
};

// Sets the feet and metre constants together so that they cannot disagree. A width of 360 ft gives
// 109.728 m.
void SetField(float widthFt, float lengthFt, float endzoneFt) {
    GameConstants::mFieldWidthInFeet = widthFt;
    GameConstants::mFieldLengthInFeet = lengthFt;
    GameConstants::mFieldEndzoneLengthInFeet = endzoneFt;
    GameConstants::mFieldWidthInMeters = widthFt * 0.3048f;
    GameConstants::mFieldLengthInMeters = lengthFt * 0.3048f;
    // The half extents are stored as negative numbers: 360 ft gives -54.864 m.
    GameConstants::mFieldHalfWidthInMeters = -widthFt * 0.3048f / 2.f;
    GameConstants::mFieldHalfLengthInMeters = -lengthFt * 0.3048f / 2.f;
}

// Compares each axis with a tolerance of 0.001; the text names the entity or case in a failure
// message.
void ExpectNear(const Vector3& a, const Vector3& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-3f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-3f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-3f) << what;
}

// Gives the smaller angle between two headings in degrees, whatever turn they are expressed in.
// For 359 and 1 the raw difference is 358, and the result is min(358, 2) = 2. For 370 and 10 it is
// 0.
float YawDifference(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.f);
    return std::min(d, 360.f - d);
}

// Wires a PlayBuilder to a pool manager, a recording bar, a debug list and a container object. A
// test that needs models calls AddPoolsFor before Build, because the build takes the first
// instances from the pools.
class PlayBuildingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Runs before each test of this fixture, so registering the templates again has to be
        // harmless.
        RegisterPlayTemplates();
        mModels = std::make_unique<GameModelManager>();
        mModels->SetModelSource([](const std::string&) { return true; },
                                [](GameModelPool& pool) {
                                    SceneObject* object = SceneObject::Create(pool.AssetName);
                                    object->AddComponent<MeshCollider>();
                                    return object;
                                });
        // The builder gets plain pointers to the manager and the bar; the fixture keeps ownership
        // of both.
        mBuilder.mGameModelManager = mModels.get();
        mBuilder.mPlayControlsController = &mBar;
        mBuilder.mPlaybookSupportingAssetID = "narration-1";
        mBuilder.mAddToDebugText = [this](const std::string& text) { mDebug.push_back(text); };
        mBuilder.mPlayContainer = SceneObject::Create("PlayContainer")->GetRef();
    }

    // A pool for every model the fixture's first play names.
    void AddPoolsFor(const std::string& fixture) {
        // Loads a separate copy of the play just to read its model names; the builder later makes
        // its own from the file.
        auto play = playtest::LoadFirstPlay(fixture);
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on to
        // Build without pools.
        ASSERT_NE(play, nullptr);
        // A set, because players and waypoints may share a model and one pool per name is enough.
        std::set<std::string> names;
        for (auto& team : play->mTeams) {
            for (auto& player : team->mPlayers) names.insert(player->m3DModelName);
        }
        for (auto& ball : play->mBalls) names.insert(ball->m3DModelName);
        for (auto& route : play->mRoutes) {
            for (auto& waypoint : route->mWaypoints) names.insert(waypoint->m3DModelName);
        }
        for (const std::string& name : names) {
            // An entity or waypoint that names no model contributes an empty string, which cannot
            // name a pool.
            if (name.empty()) continue;
            auto model = std::make_unique<ModelOfEntity>();
            model->mName = name;
            // The extension is dropped again when the pool derives its asset name, so made objects
            // are named exactly like their model. Tests rely on this to recognise an instance.
            model->mFileName = name + ".fbx";
            // Every pooled model gets the same offset, which the camera test looks for later.
            model->mCameraAttachOffset = Vector3(0.f, 1.5f, 0.f);
            mModels->CreateModelPool(name, std::move(model), true, true);
        }
        // The field's pool name and model name differ on purpose of lookup: the pool is
        // "SoccerField", the model "SoccerFieldModel".
        auto field = std::make_unique<ModelOfEntity>();
        field->mName = "SoccerFieldModel";
        field->mFileName = "SoccerField.fbx";
        mModels->CreateModelPool("SoccerField", std::move(field), false, true);
    }

    // Loads a fixture and builds its first play. The document is destroyed on return, so nothing
    // the builder keeps may point into it.
    PlayBuilder::LoadingErrorEnum Build(const std::string& fixture) {
        std::unique_ptr<XMLPlaybookContainer> document;
        XMLPlaybookContainer::LoadFromFile(playtest::FixturePath(fixture), document);
        // EXPECT is used because ASSERT cannot appear in a function that returns a value. A
        // missing document therefore falls through to the Unknown code below.
        EXPECT_NE(document, nullptr);
        return document ? mBuilder.BuildPlayFromContainer(*document) : PlayBuilder::LoadingErrorEnum::Unknown;
    }

    // Declared first, so it is built before the other members and destroyed after them. The
    // globals are restored only once the builder, manager and engine are gone.
    SavedGlobals mSaved;
    Engine mEngine;
    std::unique_ptr<GameModelManager> mModels;
    PlayBuilder mBuilder;
    RecordingBar mBar;
    std::vector<std::string> mDebug;
};

TEST_F(PlayBuildingTest, BuildsTheFirstPlayIntoTheScene) {
    // Must come before Build: without a field length the builder reports no field, as the last
    // case of WorkedCases shows.
    SetField(360.f, 360.f, 30.f);
    AddPoolsFor("playbook-basic.3px");
    ASSERT_EQ(Build("playbook-basic.3px"), PlayBuilder::LoadingErrorEnum::None);
    EntityPlay& play = *mBuilder.mEntityPlay;
    PlayManager& manager = *mBuilder.mPlayManager;

    // Objects under their containers, each with a first model instance.
    ASSERT_EQ(manager.Teams().size(), play.mTeams.size());
    EXPECT_EQ(manager.GetTeamsContainer()->GetTransform().GetParent(),
              &mBuilder.mPlayContainer->GetTransform());
    for (size_t t = 0; t < play.mTeams.size(); ++t) {
        // Both lists keep the same team order, so one index serves for the scene objects and the
        // play data.
        ASSERT_EQ(manager.Teams()[t]->Players().size(), play.mTeams[t]->mPlayers.size());
        for (auto& player : play.mTeams[t]->mPlayers) {
            ASSERT_NE(player->mActiveModel.Get(), nullptr) << player->mName;
            EXPECT_EQ(player->mGameModelManager, mModels.get());
            // The model instance hangs under the player's own object, whose name is the player's
            // name in square brackets. That object carries the pose and the instance can be
            // swapped beneath it.
            EXPECT_EQ(player->mActiveModel->GetTransform().GetParent()->GetSceneObject().GetName(),
                      "[" + player->mName + "]");
        }
    }
    ASSERT_EQ(manager.Balls().size(), play.mBalls.size());
    // The field: a static model with the displayed-field flag and an instance of its pool.
    ASSERT_FALSE(manager.StaticModels().empty());
    auto* field = manager.StaticModels().front()->GetComponent<EntityFieldComponent>();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->mIsDisplayedField);

    // BoxB is the only candidate (markings shown) and holds the centre-of-play player.
    ASSERT_NE(play.mField, nullptr);
    EXPECT_EQ(play.mField->mName, "BoxB");
    EXPECT_TRUE(mBuilder.mHaveField);

    // Duration + 0.5 to the bar, clock 0, stopped, narration handed on.
    EXPECT_FLOAT_EQ(mBar.length, mBuilder.mPlayDurationInSeconds);
    EXPECT_FLOAT_EQ(mBuilder.mPlayDurationInSeconds, play.GetDurationInSeconds() + 0.5f);
    EXPECT_TRUE(mBar.stopped);
    EXPECT_EQ(mBar.time, 0.f);
    // Exactly two recorded calls are expected, the name first and the audio second.
    ASSERT_EQ(mBar.calls.size(), 2u);
    EXPECT_EQ(mBar.calls[0], "name " + play.mName);
    EXPECT_EQ(mBar.calls[1], "audio narration-1");

    // Every ball and player has its three hidden children.
    for (auto& team : manager.Teams()) {
        for (auto& ref : team->Players()) {
            auto* component = ref->GetComponent<EntityPlayerComponent>();
            // The controllers are asserted first because the checks below dereference them.
            ASSERT_NE(component->GetRouteController(), nullptr);
            ASSERT_NE(component->GetTrailController(), nullptr);
            ASSERT_NE(component->GetHighlightController(), nullptr);
            EXPECT_FALSE(component->GetRouteController()->mRouteSceneObject->IsActiveSelf());
            EXPECT_FALSE(component->GetTrailController()->mTrailSceneObject->IsActiveSelf());
        }
    }
}

// Recomputes each expected pose from the route or event functions and compares it with what the
// components did to the scene objects.
TEST_F(PlayBuildingTest, PosesPlayersAndBallsFromThePlayClock) {
    AddPoolsFor("playbook-basic.3px");
    ASSERT_EQ(Build("playbook-basic.3px"), PlayBuilder::LoadingErrorEnum::None);
    EntityPlay& play = *mBuilder.mEntityPlay;
    for (float t : {0.f, 0.75f, 2.f, 100.f}) {
        // The time is set by hand and one engine step lets the components read it. The step length
        // does not shift the expected pose, which is sampled at exactly t.
        PlayClock::SetCurrentPlayTimeInSeconds(t);
        mEngine.Step(0.125f);
        for (auto& team : play.mTeams) {
            for (auto& player : team->mPlayers) {
                SceneObject* model = player->mActiveModel.Get();
                ASSERT_NE(model, nullptr);
                Transform& object = *model->GetTransform().GetParent();
                // Without a route these starting values stand: the player's own 2D position and
                // heading 0.
                Vector3 sample(player->m2DVisualPosition, 0.f);
                float heading = 0.f;
                if (EntityRoute* route = player->GetRoute()) route->GetPositionAtTime(t, sample, heading);
                const std::string what = player->mName + " at " + std::to_string(t);
                // Players are placed at height 0 even if the sample has a z value.
                ExpectNear(object.GetPosition(), EntityBaseComponent::WorldPositionOf(Vector2(sample), 0.f),
                           what);
                // Models are turned half round from the route heading. Heading 270 expects 450,
                // which the engine may report as 90, hence the wrapped comparison.
                EXPECT_LT(YawDifference(object.GetEulerAngles().y, heading + 180.f), 0.01f) << what;
                // The live position holds the sample in play coordinates, not the converted world
                // position.
                ExpectNear(player->mLivePosition, sample, what);
            }
        }
        for (auto& ball : play.mBalls) {
            SceneObject* model = ball->mActiveModel.Get();
            ASSERT_NE(model, nullptr);
            Vector3 sample(ball->m2DVisualPosition, 0.f);
            float heading = 0.f;
            // An automatic ball follows the play's events even if it has a route; otherwise the
            // route is used, and failing that its own 2D position.
            if (ball->mAnimationType == EntityBall::AnimationTypeEnum::Automatic) {
                ball->GetEventLocationAtTime(t, sample, heading);
            } else if (ball->GetRoute()) {
                ball->GetRoute()->GetPositionAtTime(t, sample, heading);
            }
            // Only the sample's z is scaled to world units; the elevation is added as it stands.
            const float h =
                VisualizationConversion::mPlayerLocalSpace2DTo3DFactor * sample.z + ball->m3DElevation;
            ExpectNear(model->GetTransform().GetParent()->GetPosition(),
                       EntityBaseComponent::WorldPositionOf(Vector2(sample), h), ball->mName);
        }
    }
}

TEST_F(PlayBuildingTest, PlayerWithoutRouteKeepsItsPositionAfterItsLineIsMade) {
    AddPoolsFor("playbook-basic.3px");
    ASSERT_EQ(Build("playbook-basic.3px"), PlayBuilder::LoadingErrorEnum::None);
    PlayClock::SetCurrentPlayTimeInSeconds(1.f);
    mEngine.Step(0.125f);
    // Counts the players checked, since the loop would otherwise pass without testing anything if
    // each had a route.
    int routeless = 0;
    for (auto& team : mBuilder.mEntityPlay->mTeams) {
        for (auto& player : team->mPlayers) {
            if (player->GetRoute()) continue;
            ++routeless;
            Transform& object = *player->mActiveModel->GetTransform().GetParent();
            ExpectNear(object.GetPosition(),
                       EntityBaseComponent::WorldPositionOf(player->m2DVisualPosition, 0.f), player->mName);
            // With no route the heading stays 0, so only the half turn is left.
            EXPECT_LT(YawDifference(object.GetEulerAngles().y, 180.f), 0.01f);
        }
    }
    EXPECT_GT(routeless, 0) << "the fixture should hold a player without a route";
}

TEST_F(PlayBuildingTest, ChangeOfModelNameSwapsInstancesThroughThePools) {
    AddPoolsFor("playbook-basic.3px");
    ASSERT_EQ(Build("playbook-basic.3px"), PlayBuilder::LoadingErrorEnum::None);
    // Points into the play, which keeps ownership. If several players were on R1 the last one
    // would be taken.
    EntityPlayer* runner = nullptr;
    for (auto& team : mBuilder.mEntityPlay->mTeams) {
        for (auto& player : team->mPlayers) {
            if (player->GetRoute() && player->GetRoute()->mName == "R1") runner = player.get();
        }
    }
    ASSERT_NE(runner, nullptr);
    // Kept from before the swap so that the same instance can be found again in the pool.
    SceneObject* idle = runner->mActiveModel.Get();
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(runner->m3DModelName, "PlayerIdle");

    // Find the first moment the route names the run pose.
    float when = -1.f;
    // Tries the route every 0.125 s, a step that floats hold exactly, and stops at the first hit.
    // The start value -1 means not found, so a hit at time 0 still counts.
    for (float t = 0.f; t < 20.f && when < 0.f; t += 0.125f) {
        Vector3 p(0.f), offset(0.f);
        float heading = 0.f;
        std::string model, sequence;
        bool fromSequence = false;
        runner->GetRoute()->GetPositionAndModelAtTime(t, p, heading, model, sequence, fromSequence, offset);
        if (model == "PlayerRun1") when = t;
    }
    ASSERT_GE(when, 0.f) << "route R1 should name PlayerRun1";
    PlayClock::SetCurrentPlayTimeInSeconds(when);
    mEngine.Step(0.125f);
    SceneObject* run = runner->mActiveModel.Get();
    ASSERT_NE(run, nullptr);
    EXPECT_NE(run, idle);
    EXPECT_EQ(runner->m3DModelName, "PlayerRun1");
    EXPECT_EQ(runner->mLiveModelName, "PlayerRun1");
    // Instances carry their asset's name, so this proves that the new one came from the
    // "PlayerRun1" pool.
    EXPECT_EQ(run->GetName(), "PlayerRun1");
    ASSERT_NE(run->GetTransform().GetParent(), nullptr);
    // Goes from the instance up to its parent to confirm that the swap put it under this player's
    // object and no other.
    auto* holder = run->GetTransform().GetParent()->GetSceneObject().GetComponent<EntityPlayerComponent>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->mEntityPlayer, runner);
    EXPECT_EQ(holder->CurrentModelName(), "PlayerRun1");
    // The instance sits at its holder's origin; any offset here would add to the pose.
    EXPECT_EQ(run->GetTransform().GetLocalPosition(), Vector3(0.f));
    // The idle instance waits, free, under the hidden container.
    EXPECT_EQ(idle->GetTransform().GetParent(), &mModels->GetModelContainer()->GetTransform());
    EXPECT_TRUE(mModels->IsModelInstanceAvailable("PlayerIdle"));
    // The same name next frame causes no further swap.
    mEngine.Step(0.125f);
    EXPECT_EQ(runner->mActiveModel.Get(), run);
}

// The player on route R1 of the basic fixture, and the first moment that route names the run pose.
EntityPlayer* Runner(EntityPlay& play, float& when) {
    // A missing player gives null and a missing pose gives -1 in when, so callers check what they
    // depend on.
    EntityPlayer* runner = nullptr;
    for (auto& team : play.mTeams) {
        for (auto& player : team->mPlayers) {
            if (player->GetRoute() && player->GetRoute()->mName == "R1") runner = player.get();
        }
    }
    when = -1.f;
    // The player is part of the loop condition because the search above may have found none.
    for (float t = 0.f; runner && t < 20.f && when < 0.f; t += 0.125f) {
        Vector3 p(0.f), offset(0.f);
        float heading = 0.f;
        std::string model, sequence;
        bool fromSequence = false;
        runner->GetRoute()->GetPositionAndModelAtTime(t, p, heading, model, sequence, fromSequence, offset);
        if (model == "PlayerRun1") when = t;
    }
    return runner;
}

TEST_F(PlayBuildingTest, FailedSwapLeavesThePlayerWithoutTheReleasedInstance) {
    AddPoolsFor("playbook-basic.3px");
    ASSERT_EQ(Build("playbook-basic.3px"), PlayBuilder::LoadingErrorEnum::None);
    // Replaced after the build, so the idle instances already exist. From here on only
    // "PlayerRun1" cannot be made.
    mModels->SetModelSource([](const std::string&) { return true; },
                            [](GameModelPool& pool) -> SceneObject* {
                                return pool.AssetName == "PlayerRun1" ? nullptr
                                                                      : SceneObject::Create(pool.AssetName);
                            });
    float when = 0.f;
    EntityPlayer* runner = Runner(*mBuilder.mEntityPlay, when);
    ASSERT_NE(runner, nullptr);
    ASSERT_GE(when, 0.f);
    SceneObject* idle = runner->mActiveModel.Get();
    PlayClock::SetCurrentPlayTimeInSeconds(when);
    mEngine.Step(0.125f);
    // The idle instance was given back although no replacement came, so the player must drop its
    // pointer to it.
    EXPECT_EQ(runner->mActiveModel.Get(), nullptr);
    EXPECT_TRUE(mModels->IsModelInstanceAvailable("PlayerIdle"));
    // Another player may now take the idle instance; this one no longer toggles it.
    bool fix = false;
    // Plays the part of another borrower taking the freed instance.
    EXPECT_EQ(mModels->GetModelInstanceByModelName("PlayerIdle", fix), idle);
    idle->SetActive(true);
    // If the player still held the idle instance, hiding the player would switch it off and the
    // last check would fail.
    runner->mVisible = false;
    mEngine.Step(0.125f);
    EXPECT_TRUE(idle->IsActiveSelf());
}

TEST_F(PlayBuildingTest, CameraAttachOffsetsComeFromTheFirstModel) {
    AddPoolsFor("playbook-basic.3px");
    ASSERT_EQ(Build("playbook-basic.3px"), PlayBuilder::LoadingErrorEnum::None);
    // Filled in by the helper but not needed here; the offset does not depend on a moment.
    float when = 0.f;
    EntityPlayer* runner = Runner(*mBuilder.mEntityPlay, when);
    ASSERT_NE(runner, nullptr);
    // Without this flag on the route the two offset checks would have no basis, so the test stops
    // here.
    ASSERT_TRUE(runner->GetRoute()->mUseFirstModelCameraAttachOffset);
    EXPECT_EQ(runner->GetRoute()->mFirstModelCameraAttachOffset, Vector3(0.f, 1.5f, 0.f));
    mEngine.Step(0.125f);
    // The offset reaches the player's live value only after a step, while the route has it
    // straight after the build.
    EXPECT_EQ(runner->mLiveCameraAttachOffset, Vector3(0.f, 1.5f, 0.f));
}

TEST_F(PlayBuildingTest, RefusalsGiveTheirCodesAndDebugLines) {
    // No asset ID has been set yet. This refusal returns its code without writing a debug line.
    EXPECT_EQ(mBuilder.LoadPlayFile(), PlayBuilder::LoadingErrorEnum::NoPlaybookDefined);
    EXPECT_TRUE(mDebug.empty());
    // An ID that leads to no asset gets a different code and exactly one debug line.
    mBuilder.mPlaybookAssetID = "no-such-asset";
    EXPECT_EQ(mBuilder.LoadPlayFile(), PlayBuilder::LoadingErrorEnum::PlaybookNotAvailable);
    ASSERT_EQ(mDebug.size(), 1u);
    EXPECT_EQ(mDebug[0], "[PlaysSceneController.LoadPlayFile] Playbook is not available");
    // Emptied so that the indexes below count only the two builds that follow.
    mDebug.clear();

    std::unique_ptr<XMLPlaybookContainer> document;
    // The first page has an empty list of plays and the second holds one. The expected refusal
    // shows that later pages are not searched.
    XMLPlaybookContainer::LoadFromText(
        "<Playbook><Pages><Page><Plays/></Page><Page><Plays><Play "
        "Name=\"P\"/></Plays></Page></Pages></Playbook>",
        document);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(mBuilder.BuildPlayFromContainer(*document), PlayBuilder::LoadingErrorEnum::PlaybookHasNoPlays);
    XMLPlaybookContainer::LoadFromText("<Playbook><Pages/></Playbook>", document);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(mBuilder.BuildPlayFromContainer(*document), PlayBuilder::LoadingErrorEnum::PlaybookIsEmpty);
    // One line for each of the two failed builds, in the order they ran.
    ASSERT_EQ(mDebug.size(), 2u);
    EXPECT_EQ(mDebug[0], "[PlaysSceneController.LoadPlayFile] PageXML[0] has no plays");
    EXPECT_EQ(mDebug[1], "[PlaysSceneController.LoadPlayFile] PlaybookXML has no pages");
}

// The field and anchor values of the worked cases.
std::unique_ptr<EntityPlay> PlayWithPlayerAt(Vector2 position, bool centre, Vector2 boxMin, Vector2 boxMax,
                                             int yardLine) {
    // Makes the smallest play the anchor steps need: one team, one player and one field box. The
    // caller owns the result and may remove the box.
    auto play = std::make_unique<EntityPlay>();
    auto team = std::make_unique<EntityTeam>();
    auto player = std::make_unique<EntityPlayer>();
    player->m2DVisualPosition = position;
    player->mIsCenterOfPlay = centre;
    team->mPlayers.push_back(std::move(player));
    play->mTeams.push_back(std::move(team));
    play->mField = std::make_unique<EntityBox>();
    play->mField->m2DCoordsMin = boxMin;
    play->mField->m2DCoordsMax = boxMax;
    play->mField->mFieldStartingYardline = yardLine;
    return play;
}

// Runs several settings through one builder. Each case replaces the play and computes the anchor
// again, so results of the case before must not show through.
TEST(PlayAnchorTest, WorkedCases) {
    SavedGlobals saved;
    PlayBuilder builder;
    // Keeps the three steps in a fixed order: centre of play, field coordinates, then the anchor
    // location.
    auto anchor = [&] {
        builder.CalculateCenterOfPlay();
        builder.ConfigurePlayFieldCoordinates();
        builder.CalculatePlayAnchorLocation();
    };

    // Exact positioning, a 160 ft (48.768 m) field, box 0.1..0.9: F = 60.96, box centre at the origin.
    SetField(160.f, 360.f, 30.f);
    GameConstants::mUseExactPositioning = true;
    builder.mEntityPlay = PlayWithPlayerAt({0.3f, 0.4f}, false, {0.1f, 0.1f}, {0.9f, 0.9f}, 20);
    anchor();
    // The factor is the field width divided by the box width: 48.768 / (0.9 - 0.1) = 60.96.
    EXPECT_NEAR(VisualizationConversion::mFieldGlobalSpace2DTo3DFactor, 60.96f, 1e-3f);
    ExpectNear(EntityBaseComponent::WorldPositionOf({0.5f, 0.5f}, 0.f), Vector3(0.f), "box centre");
    EXPECT_NEAR(VisualizationConversion::mFieldGlobalSpace2DTo3DGroundVector.z, 70.f, 1e-6f);

    // Not exact, a centre player at x 0.3, a 360 ft field with 30 ft end zones, yard line 20.
    SetField(360.f, 360.f, 30.f);
    GameConstants::mUseExactPositioning = false;
    builder.mEntityPlay = PlayWithPlayerAt({0.3f, 0.4f}, true, {0.1f, 0.1f}, {0.9f, 0.9f}, 20);
    anchor();
    // The player's place across the box: (0.3 - 0.1) / 0.8 = 0.25.
    EXPECT_NEAR(builder.mFieldStartingPosition.x, 0.25f, 1e-6f);
    // Along the field the yard line counts, not the player's y: 20 yd is 60 ft, plus a 30 ft end
    // zone makes 90 ft, and 90 / 360 = 0.25.
    EXPECT_NEAR(builder.mFieldStartingPosition.y, 0.25f, 1e-6f);
    // The anchor is the centre player's own position, not the middle of the box.
    EXPECT_EQ(VisualizationConversion::mAnchorCenterOfPlay, Vector2(0.3f, 0.4f));

    // No field box: F = 70 and S = (0, 0) in both modes.
    for (bool exact : {true, false}) {
        GameConstants::mUseExactPositioning = exact;
        builder.mEntityPlay = PlayWithPlayerAt({0.3f, 0.4f}, true, {0.1f, 0.1f}, {0.9f, 0.9f}, 20);
        // The helper always creates a box, so it is removed here to reach the case without one.
        builder.mEntityPlay->mField.reset();
        anchor();
        EXPECT_FLOAT_EQ(VisualizationConversion::mFieldGlobalSpace2DTo3DFactor, 70.f);
        EXPECT_NEAR(VisualizationConversion::mAnchorFieldStartingPosition.x, 0.f, 1e-5f);
        EXPECT_NEAR(VisualizationConversion::mAnchorFieldStartingPosition.y, 0.f, 1e-5f);
    }

    // A sport without a field length leaves the default fractions instead of dividing by zero.
    SetField(360.f, 0.f, 30.f);
    builder.mEntityPlay = PlayWithPlayerAt({0.3f, 0.4f}, true, {0.1f, 0.1f}, {0.9f, 0.9f}, 20);
    anchor();
    // The loop above ended with exact positioning off, so this case would divide by the length of
    // 0. The builder reports no field instead and the fraction stays finite.
    EXPECT_FALSE(builder.mHaveField);
    EXPECT_TRUE(std::isfinite(VisualizationConversion::mAnchorFieldStartingPosition.y));
}

TEST(PlayAnchorTest, SecondBoxWithTheCentrePlayerBecomesTheField) {
    SavedGlobals saved;
    GameConstants::mUseExactPositioning = false;
    PlayBuilder builder;
    // The play's own box spans 0 to 1 and so also contains the player at (0.6, 0.6); the test
    // shows that a matching box from the list still replaces it.
    auto play = PlayWithPlayerAt({0.6f, 0.6f}, true, {0.f, 0.f}, {1.f, 1.f}, 0);
    play->mField->mName = "Own";
    std::vector<std::unique_ptr<EntityBox>> boxes;
    // One number sets both axes of a corner. "First" ends at 0.5 and misses the player at 0.6,
    // while "Second" runs from 0.5 to 0.9 and holds it.
    for (auto [name, lo, hi] : {std::tuple{"First", 0.f, 0.5f}, std::tuple{"Second", 0.5f, 0.9f}}) {
        auto box = std::make_unique<EntityBox>();
        box->mName = name;
        box->m2DCoordsMin = Vector2(lo);
        box->m2DCoordsMax = Vector2(hi);
        boxes.push_back(std::move(box));
    }
    builder.AssignFieldToPlay(play.get(), &boxes);
    EXPECT_EQ(play->mField->mName, "Second");
    // The play must have a box of its own. Two unique_ptrs owning the same box would delete it
    // twice.
    EXPECT_NE(play->mField.get(), boxes[1].get());
}

TEST(PlayClockTest, NegativeTimeIsStoredAsZero) {
    PlayClock::SetCurrentPlayTimeInSeconds(-2.f);
    EXPECT_EQ(PlayClock::CurrentPlayTimeInSeconds(), 0.f);
    PlayClock::SetCurrentPlayTimeInSeconds(1.5f);
    EXPECT_EQ(PlayClock::CurrentPlayTimeInSeconds(), 1.5f);
    // The clock is static and no SavedGlobals is used here, so it is set back by hand for the
    // tests that follow.
    PlayClock::SetCurrentPlayTimeInSeconds(0.f);
}

}  // namespace
}  // namespace kelv
