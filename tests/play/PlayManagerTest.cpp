// The play manager's containers, names and display features.
#include "platform/render/Material.h"
#include "platform/scene/Engine.h"
#include "play/EntityBall.h"
#include "play/EntityBallComponent.h"
#include "play/EntityDaisComponent.h"
#include "play/EntityPlayer.h"
#include "play/EntityPlayerComponent.h"
#include "play/EntityRouteComponent.h"
#include "play/EntityTrailComponent.h"
#include "play/PlayManager.h"
#include "play/PlayTemplates.h"
#include "play/VisualizationConversion.h"

#include <gtest/gtest.h>

namespace kelv {
namespace {

using F = EntityDisplayFeaturesEnum;

// Two different colours are needed wherever a featured request and a request for all overlap,
// because the colour is what shows which of them won.
const Color kRed{1.f, 0.f, 0.f, 1.f};
const Color kBlue{0.f, 0.f, 1.f, 1.f};
const Color kGreen{0.f, 1.f, 0.f, 1.f};

// A copy of one child's state at the moment of the call. It does not follow later changes, so the
// tests call the readers again after each request.
struct Shown {
    bool on;
    Color color;
};

// Reads the route object's own active flag, whatever its parents' state, and the colour of its
// material. The controller is dereferenced unchecked, so CreateSceneObjectRoute must have made the
// child first; TrailOf and DiscOf depend on their own children in the same way.
Shown RouteOf(EntityDisplayedComponent& c) {
    return {c.GetRouteController()->mRouteSceneObject->IsActiveSelf(),
            c.GetRouteController()->GetRouteMaterial()->GetColor()};
}
Shown TrailOf(EntityDisplayedComponent& c) {
    return {c.GetTrailController()->mTrailSceneObject->IsActiveSelf(),
            c.GetTrailController()->GetTrailMaterial()->GetColor()};
}
Shown DiscOf(EntityDisplayedComponent& c) {
    return {c.GetHighlightController()->mDaisSceneObject->IsActiveSelf(),
            c.GetHighlightController()->GetDaisMaterial()->GetColor()};
}

class PlayManagerTest : public ::testing::Test {
protected:
    // Templates are registered before any child is made, because without its template a child
    // comes back null and the readers above would dereference nothing. Each pass then builds one
    // ball and one player with their display children.
    void SetUp() override {
        RegisterPlayTemplates();
        mManager = std::make_unique<PlayManager>();
        mContainer = SceneObject::Create("Play");
        mManager->SetContainer(mContainer);
        for (int i = 0; i < 2; ++i) {
            mBalls[i].mName = "B" + std::to_string(i);
            // Ball 0 is featured and ball 1 is not, while neither player is. That separates a
            // featured request from one for all, and gives a case where a featured request matches
            // nobody.
            mBalls[i].mFeatured = i == 0;
            SceneObject* object = SceneObject::Create("");
            object->AddComponent<EntityBallComponent>(&mBalls[i]);
            mManager->AddBall(mBalls[i].mName, object);
            mBallComponents[i] = object->GetComponent<EntityBallComponent>();
            MakeChildren(*mBallComponents[i]);

            mPlayers[i].mName = "P" + std::to_string(i);
            mPlayers[i].mFeatured = false;
            SceneObject* playerObject = SceneObject::Create("");
            playerObject->AddComponent<EntityPlayerComponent>(&mPlayers[i]);
            // The first pass creates the team and the second reuses it, so both players belong to
            // one team and Players()[1] is P1.
            mTeam = mTeam ? mTeam : mManager->AddTeam("Offense");
            mTeam->AddPlayer(mPlayers[i].mName, playerObject);
            mPlayerComponents[i] = playerObject->GetComponent<EntityPlayerComponent>();
            MakeChildren(*mPlayerComponents[i]);
        }
    }
    static void MakeChildren(EntityDisplayedComponent& c) {
        c.CreateSceneObjectHighlight();
        c.CreateSceneObjectTrail();
        c.CreateSceneObjectRoute();
    }

    // Declared first, so the engine is constructed before the other members and destroyed after
    // them.
    Engine mEngine;
    std::unique_ptr<PlayManager> mManager;
    SceneObject* mContainer = nullptr;
    EntityBall mBalls[2];
    EntityPlayer mPlayers[2];
    EntityBallComponent* mBallComponents[2] = {};
    EntityPlayerComponent* mPlayerComponents[2] = {};
    PlayTeam* mTeam = nullptr;
};

TEST_F(PlayManagerTest, ContainersAndNames) {
    for (SceneObject* c : {mManager->GetBallsContainer(), mManager->GetPropsContainer(),
                           mManager->GetStaticModelsContainer(), mManager->GetTeamsContainer()}) {
        // Stops the test on a null container, since the next line dereferences it.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetTransform().GetParent(), &mContainer->GetTransform());
    }
    EXPECT_EQ(mManager->GetBallsContainer()->GetName(), "BallsContainer");
    EXPECT_EQ(mManager->GetTeamsContainer()->GetName(), "TeamsContainer");
    EXPECT_EQ(mManager->Balls()[0]->GetName(), "[B0]");
    EXPECT_EQ(mTeam->Players()[1]->GetName(), "[P1]");
    EXPECT_EQ(mTeam->Players()[1]->GetTransform().GetParent(), &mTeam->GetContainer()->GetTransform());
    // The identifier is padded to four digits: 7 gives three zeros and "0007", 42 gives "0042",
    // and 1000 or more gets none. The text is built from the live identifier because its value
    // depends on how many teams were made earlier in the process.
    EXPECT_EQ(mTeam->GetContainer()->GetName(),
              "[Offense][" + std::string(mTeam->UniqueID() < 1000 ? "0" : "") +
                  (mTeam->UniqueID() < 100 ? "0" : "") + (mTeam->UniqueID() < 10 ? "0" : "") +
                  std::to_string(mTeam->UniqueID()) + "]");
    PlayTeam* next = mManager->AddTeam("Defense");
    // Identifiers count up by one per team, so only the difference between two teams made in a row
    // can be tested here.
    EXPECT_EQ(next->UniqueID(), mTeam->UniqueID() + 1);
    PlayTeam unnamed;
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // starts-with check that leaves the identifier open.
    EXPECT_EQ(unnamed.GetContainer()->GetName().rfind("PlayTeam[", 0), 0u);
    // No object: nothing is added.
    mManager->AddBall("none", nullptr);
    EXPECT_EQ(mManager->Balls().size(), 2u);
}

TEST(PlayTeamIdTest, FirstTeamOfTheRunHasIdentifierTwo) {
    // Only meaningful when this test runs first in its own process; otherwise identifiers only grow.
    Engine engine;
    PlayTeam first("Offense");
    PlayTeam second("Offense");
    EXPECT_GE(first.UniqueID(), 2);
    // Two teams of the same name still get different identifiers, and so different container
    // names.
    EXPECT_EQ(second.UniqueID(), first.UniqueID() + 1);
    if (first.UniqueID() == 2) EXPECT_EQ(first.GetContainer()->GetName(), "[Offense][0002]");
}

TEST_F(PlayManagerTest, FeaturedColourWinsOverAllColour) {
    // Both balls qualify for this feature, so it forms the base that the featured colour is then
    // laid over.
    mManager->ShowObjectsRoutesAndTrails(F::AllBallRoutes, true, kBlue);
    // Featured off: both balls show the all-balls colour.
    for (auto* c : mBallComponents) {
        EXPECT_TRUE(RouteOf(*c).on);
        EXPECT_EQ(RouteOf(*c).color, kBlue);
    }
    mManager->ShowObjectsRoutesAndTrails(F::FeaturedBallRoutes, true, kRed);
    EXPECT_EQ(RouteOf(*mBallComponents[0]).color, kRed);
    EXPECT_EQ(RouteOf(*mBallComponents[1]).color, kBlue);
    // Ball 0 stays on because the featured request is still active. Ball 1 has no active request
    // left, so it goes off and its colour returns to white; the blue passed along with false is
    // not applied.
    mManager->ShowObjectsRoutesAndTrails(F::AllBallRoutes, false, kBlue);
    EXPECT_TRUE(RouteOf(*mBallComponents[0]).on);
    EXPECT_FALSE(RouteOf(*mBallComponents[1]).on);
    EXPECT_EQ(RouteOf(*mBallComponents[1]).color, Colors::White);

    mManager->ShowObjectsRoutesAndTrails(F::FeaturedBalls, true, kGreen);
    EXPECT_TRUE(DiscOf(*mBallComponents[0]).on);
    EXPECT_EQ(DiscOf(*mBallComponents[0]).color, kGreen);
    EXPECT_FALSE(DiscOf(*mBallComponents[1]).on);
}

TEST_F(PlayManagerTest, FeaturedPlayersWithoutFeaturedPlayerShowNoDisc) {
    mManager->ShowObjectsRoutesAndTrails(F::FeaturedPlayers, true, kGreen);
    // Neither player is featured, so nothing lights up, yet the request itself is stored, as the
    // next check shows. Being active describes the request, not whether an entity matches it.
    for (auto* c : mPlayerComponents) EXPECT_FALSE(DiscOf(*c).on);
    EXPECT_TRUE(mManager->IsFeatureActive(F::FeaturedPlayers));
    // Balls are not touched by a player feature.
    EXPECT_FALSE(DiscOf(*mBallComponents[0]).on);
}

TEST_F(PlayManagerTest, UnknownFeatureStoresNothing) {
    mManager->ShowObjectsRoutesAndTrails(F::Unknown, true, kRed);
    // The values 0 to 9 are asked one by one, so a request stored under some other feature by
    // mistake would show up too.
    for (int f = 0; f < 10; ++f) EXPECT_FALSE(mManager->IsFeatureActive(static_cast<F>(f)));
    EXPECT_FALSE(mManager->IsFeatureActive(F::Unknown));
}

TEST_F(PlayManagerTest, HideThenUnhideBringsBackTheAllowedTrails) {
    // Two trail requests of different kinds and colours are stored, so the later checks can tell
    // whether each entity gets back its own.
    mManager->ShowObjectsRoutesAndTrails(F::AllPlayerTrails, true, kBlue);
    mManager->ShowObjectsRoutesAndTrails(F::FeaturedBallTrails, true, kRed);
    mManager->HideAllObjectTrails();
    for (auto* c : mPlayerComponents) EXPECT_FALSE(TrailOf(*c).on);
    for (auto* c : mBallComponents) EXPECT_FALSE(TrailOf(*c).on);
    // No feature or colour is passed again: the trails return from the stored requests, blue for
    // both players and red for the featured ball. Ball 1 matches neither request, so unhiding
    // leaves it off.
    mManager->UnhideAllObjectTrails(false);
    for (auto* c : mPlayerComponents) {
        EXPECT_TRUE(TrailOf(*c).on);
        EXPECT_EQ(TrailOf(*c).color, kBlue);
    }
    EXPECT_TRUE(TrailOf(*mBallComponents[0]).on);
    EXPECT_EQ(TrailOf(*mBallComponents[0]).color, kRed);
    EXPECT_FALSE(TrailOf(*mBallComponents[1]).on);
    // Routes were never asked for.
    EXPECT_FALSE(RouteOf(*mPlayerComponents[0]).on);
}

}  // namespace
}  // namespace kelv
