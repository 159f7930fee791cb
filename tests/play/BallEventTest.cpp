/*
 * Checks the list of timed events built for a ball that is animated automatically, and the
 * position read back from that list at chosen times. The fixture assembles a small play by hand;
 * Build turns the catches on player waypoints and targets into rest, wait, flight, catch and
 * release events, and BallAt asks the ball where those events put it. Event times are stored as
 * differences, so an event ends at the sum of the deltas up to it. Once caught, the ball follows
 * its catcher's live position, which the tests set themselves. The last test does the same with a
 * play and models read from fixture files.
 */
#include "core/VMath.h"
#include "play/AutomaticBallEventBuilder.h"
#include "play/VisualizationConversion.h"
#include "play/XMLGameContainer.h"
#include "tests/play/PlayTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>
#include <map>

namespace kelv {
namespace {

using namespace playtest;
using Type = EntityEvent::EventTypeEnum;
using How = EntityEvent::EventHowEnum;
using Where = EntityEvent::EventWhereEnum;

// Heights are divided by this to get the play's own z: a catch at 1.4 lies at 1.4 / 70 = 0.02.
constexpr float kP = 70.f;

// A play with one Automatic ball "B" resting at `ballStart`, and players added with one catching
// segment each.
class BallEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The conversion factors are static, so they are reset before and after each test; values
        // left by another test would change every expected height.
        VisualizationConversion::Reset();
        auto team = std::make_unique<EntityTeam>();
        team->mName = "Offense";
        // The play owns the team and the ball. The raw pointers are taken before the move and stay
        // valid for as long as mPlay lives, since moving a unique_ptr leaves its object in place.
        mTeam = team.get();
        mPlay.AddTeam(std::move(team));
        auto ball = std::make_unique<EntityBall>();
        ball->mName = "B";
        ball->mAnimationType = EntityBall::AnimationTypeEnum::Automatic;
        ball->m2DTruePosition = ball->m2DVisualPosition = {0.f, 0.f};
        mBall = ball.get();
        mPlay.AddBall(std::move(ball));
    }
    void TearDown() override { VisualizationConversion::Reset(); }

    // The tests fill this with designated initializers, which must follow the order of
    // declaration. Time and flight have no default and are given in every test; the rest describe
    // an arc to (1, 1) with a custom offset of height 0.
    struct Catch {
        float time;  // arrival at the catching waypoint
        float flight;
        int trajectory = 1;  // the document's index: 1 Arc, 2 Direct, 3 Ground
        int attach = 1;      // 1 custom offset, 2 attach point, 3 at location
        float height = 0.f;
        Vector2 from{1.f, 0.f};  // the player's start
        Vector2 to{1.f, 1.f};    // the catching waypoint
        std::string model;
    };

    // A player whose time-based route reaches its catching waypoint at `c.time`.
    EntityPlayer* AddCatcher(const Catch& c) {
        auto player = std::make_unique<EntityPlayer>();
        // Named by the count before the player is added: P0, then P1.
        player->mName = "P" + std::to_string(mTeam->mPlayers.size());
        player->m2DVisualPosition = c.from;
        player->m3DModelName = "PlayerIdle";
        auto route = std::make_unique<EntityRoute>();
        route->mAnimationTimingType = EntityRoute::AnimationTimingTypeEnum::TimeBased;
        auto w0 = std::make_unique<EntityWaypoint>();
        w0->m2DVisualPosition = w0->m2DTruePosition = c.from;
        auto w1 = std::make_unique<EntityWaypoint>();
        w1->m2DVisualPosition = w1->m2DTruePosition = c.to;
        // The first waypoint is given no time, so this difference is also the time of arrival
        // counted from the start of the play.
        w1->mDeltaTimeInSeconds = c.time;
        // Long enough to keep the player at the catching waypoint beyond the latest time a test
        // asks for, 20 s.
        w1->mDelayInSeconds = 100.f;
        w1->mBallName = "B";
        w1->mBallActionIndex = 2;
        w1->mBallTrajectoryTypeIndex = c.trajectory;
        w1->mBallAttachTypeIndex = c.attach;
        w1->mBallAttachHeight = c.height;
        w1->mBallFlightTimeInSeconds = c.flight;
        w1->m3DModelName = c.model;
        *w1 = EntityWaypoint(*w1);  // decodes the indices, as reading does
        route->mWaypoints.push_back(std::move(w0));
        route->mWaypoints.push_back(std::move(w1));
        // Player and route point at each other through raw pointers, so both links are made before
        // the two are moved into their owners.
        player->SetRoute(route.get());
        route->SetRoutedEntity(player.get());
        mPlay.AddRoute(std::move(route));
        mTeam->mPlayers.push_back(std::move(player));
        return mTeam->mPlayers.back().get();
    }

    // Without a lookup no model is known, which is enough for catches that take no offset from a
    // model.
    void Build(const ModelDescriptionLookup& lookup = {}) {
        AutomaticBallEventBuilder::PreProcessBallAnimations(&mPlay, lookup);
    }

    Vector3 BallAt(float t) const {
        Vector3 position;
        float heading;
        mBall->GetEventLocationAtTime(t, position, heading);
        return position;
    }

    // Each value counts from the event before it, not from the start of the play.
    std::vector<float> Deltas() const {
        std::vector<float> out;
        for (const EntityEvent& e : mBall->mAutomaticBallEvents) out.push_back(e.mDeltaTimeInSeconds);
        return out;
    }

    EntityPlay mPlay;
    EntityTeam* mTeam = nullptr;
    EntityBall* mBall = nullptr;
};

void ExpectNear(const Vector3& a, const Vector3& b, const std::string& where, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance) << where;
    EXPECT_NEAR(a.y, b.y, tolerance) << where;
    EXPECT_NEAR(a.z, b.z, tolerance) << where;
}

// The fatal size check leaves only this helper, not the calling test, but it does keep the loop
// from reading past the shorter list.
void ExpectDeltas(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-6f) << "event " << i;
}

// The catcher's waypoint is renamed to another ball after it was built. With no events to read,
// the position falls back to the ball's own visual position.
TEST_F(BallEventTest, ABallThatNobodyCatchesHasNoEventsAndStays) {
    mBall->m2DVisualPosition = {0.4f, 0.6f};
    AddCatcher({.time = 2.f, .flight = 1.f})->GetRoute()->mWaypoints[1]->mBallName = "Other";
    Build();
    EXPECT_TRUE(mBall->mAutomaticBallEvents.empty());
    ExpectNear(BallAt(3.f), {0.4f, 0.6f, 0.f}, "resting");
}

// The flight must end at the catch, so it leaves at 4 - 1.5 = 2.5 s and the time before that
// becomes a wait. The deltas 0, 2.5, 1.5 and 0.001 put the events' ends at 0, 2.5, 4 and 4.001 s.
// At 3.25 s the flight is 0.75 / 1.5 = half done, so half the catch height has been gained as
// well.
TEST_F(BallEventTest, ACatchRestsThenFliesThenRidesWithTheCatcher) {
    EntityPlayer* catcher =
        AddCatcher({.time = 4.f, .flight = 1.5f, .trajectory = 2, .attach = 1, .height = 1.4f});
    Build();
    const auto& events = mBall->mAutomaticBallEvents;
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].mType, Type::BeAtLocation);
    EXPECT_EQ(events[0].mWhere, Where::AtEntityLocation);
    EXPECT_EQ(events[1].mType, Type::BeAtLocation);  // the wait
    EXPECT_EQ(events[1].mWhere, Where::NoWhere);
    EXPECT_EQ(events[2].mType, Type::GoToEntity);
    EXPECT_EQ(events[2].mHow, How::DirectPath);
    EXPECT_EQ(events[2].mEntity, catcher);
    EXPECT_EQ(events[3].mType, Type::AttachToEntity);
    ExpectDeltas(Deltas(), {0.f, 2.5f, 1.5f, 0.001f});

    const Vector3 raised(0.f, 0.f, 1.4f / kP);
    ExpectNear(BallAt(1.f), {0, 0, 0}, "resting at the start");
    ExpectNear(BallAt(2.5f), {0, 0, 0}, "leaving");
    ExpectNear(BallAt(3.25f), Vector3(0.5f, 0.5f, 0.f) + 0.5f * raised, "halfway, straight");
    ExpectNear(BallAt(4.f), Vector3(1.f, 1.f, 0.f) + raised, "caught");
    // Moving the catcher away from the catch point shows that after 4.001 s the ball follows the
    // live position and no longer the planned one.
    catcher->mLivePosition = {3.f, 2.f, 0.f};
    ExpectNear(BallAt(4.01f), Vector3(3.f, 2.f, 0.f) + raised, "riding");
    ExpectNear(BallAt(20.f), Vector3(3.f, 2.f, 0.f) + raised, "after the last event");
}

// A flight of 5 s cannot fit before a catch at 4 s. It is cut to 4 s so that the catch keeps its
// time, and there is no wait event.
TEST_F(BallEventTest, AFlightLongerThanTheTimeBeforeTheCatchStartsAtOnce) {
    AddCatcher({.time = 4.f, .flight = 5.f});
    Build();
    ExpectDeltas(Deltas(), {0.f, 4.f, 0.001f});
}

// The second flight is cut from 2 s to the 1 s between the catches. The first catch window delays
// what follows it: the ends run 0, 2, 2.001, 2.001, 3.001 and 3.002 s.
TEST_F(BallEventTest, ASecondCatchIsThrownFromTheFirstCatcherAfterTheCatchWindow) {
    EntityPlayer* first =
        AddCatcher({.time = 2.f, .flight = 2.f, .trajectory = 3, .attach = 3, .to = {1.f, 1.f}});
    AddCatcher(
        {.time = 3.f, .flight = 2.f, .trajectory = 3, .attach = 3, .from = {2.f, 0.f}, .to = {2.f, 1.f}});
    Build();
    // start, flight 1, catch 1, release (nothing left to wait: 1 s between the catches), flight 2, catch 2.
    ExpectDeltas(Deltas(), {0.f, 2.f, 0.001f, 0.f, 1.f, 0.001f});
    const EntityEvent& release = mBall->mAutomaticBallEvents[3];
    EXPECT_EQ(release.mType, Type::BeAtLocation);
    EXPECT_EQ(release.mEntity, first);
    ExpectNear(release.mLocation, {1.f, 1.f, 0.f}, "where the first catcher stands at 3 - 1 s");
    // The second flight runs from 2.001 s to 3.001 s.
    first->mLivePosition = {1.f, 1.f, 0.f};
    ExpectNear(BallAt(2.0005f), {1.f, 1.f, 0.f}, "in the first catch window");
    // Halfway is 2.001 + 0.5 s, and the x values run from 1 to 2.
    ExpectNear(BallAt(2.501f), {1.5f, 1.f, 0.f}, "halfway from the release point", 1e-4f);
}

// A flight of 1 s that starts and lands at the same height rises for half of it, reaching 9.8 x 1
// / 8 = 1.225 and, divided by 70, z = 0.0175. Times here count from the start of the flight, not
// of the play.
TEST_F(BallEventTest, AnArcFlightFallsUnderGravityAndLandsOnItsEnd) {
    EntityEvent from(Type::BeAtLocation, How::NoHow, Where::NoWhere, Vector3(0.f), 0.f, nullptr, 0.f,
                     Vector3(0.f));
    EntityEvent to(Type::GoToEntity, How::Arc, Where::AtEntityLocation, Vector3(0.f), 1.f, nullptr, 0.f,
                   {1.f, 0.f, 0.f});
    Vector3 position;
    float heading;
    to.InterpretLocation(&from, 0.5f, position, heading);
    ExpectNear(position, {0.5f, 0.f, 9.8f / kP / 8.f}, "the top of the arc");
    // Just short of the end, so that the point still comes from the curve; the looser tolerance
    // covers the small remainder.
    to.InterpretLocation(&from, 0.999999f, position, heading);
    ExpectNear(position, {1.f, 0.f, 0.f}, "landing", 1e-4f);
    // A time before the throw gives the starting point instead of running the curve backwards.
    to.CalculateTrajectoryAtTime(&from, -0.5f, position);
    ExpectNear(position, {0.f, 0.f, 0.f}, "before the throw");
    // A flight of no time gives no velocity to divide by.
    EntityEvent instant = to;
    instant.mDeltaTimeInSeconds = 0.f;
    instant.CalculateTrajectoryAtTime(&from, 0.5f, position);
    EXPECT_TRUE(std::isfinite(position.z));
}

// A straight line to the raised catch would pass z = 0.01 halfway. A ground flight ignores the
// catch height on its way.
TEST_F(BallEventTest, AGroundFlightStaysOnTheGroundEvenWhenTheCatchIsRaised) {
    AddCatcher({.time = 2.f, .flight = 2.f, .trajectory = 3, .attach = 1, .height = 1.4f});
    Build();
    Vector3 mid = BallAt(1.f);
    EXPECT_FLOAT_EQ(mid.z, 0.f);
    ExpectNear(mid, {0.5f, 0.5f, 0.f}, "rolling");
}

TEST_F(BallEventTest, DuringTheCatchWindowTheBallStaysAtTheFlightsEnd) {
    EntityPlayer* catcher =
        AddCatcher({.time = 2.f, .flight = 2.f, .trajectory = 1, .attach = 1, .height = 1.4f});
    Build();
    catcher->mLivePosition = {1.f, 1.f, 0.f};
    const Vector3 end = Vector3(1.f, 1.f, 0.f) + Vector3(0.f, 0.f, 1.4f / kP);
    ExpectNear(BallAt(2.f), end, "the flight's end");
    ExpectNear(BallAt(2.0005f), end, "inside the window, not on the ground");
    ExpectNear(BallAt(2.001f), end, "held");
}

// A target gives its catch as an absolute time, so a flight of 1 s to a catch at 3 s leaves a wait
// of 2 s. The target is copied onto itself for the same reason as the waypoint in AddCatcher.
TEST_F(BallEventTest, ATargetHoldsTheBallAtItsHeight) {
    auto target = std::make_unique<EntityTarget>();
    target->m2DVisualPosition = {0.5f, 0.9f};
    target->mBallName = "B";
    target->mBallActionIndex = 2;
    target->mBallTrajectoryTypeIndex = 1;
    target->mBallAttachHeight = 1.4f;
    target->mBallFlightTimeInSeconds = 1.f;
    target->mTimeInSeconds = 3.f;
    *target = EntityTarget(*target);
    mPlay.AddTarget(std::move(target));
    Build();
    ExpectDeltas(Deltas(), {0.f, 2.f, 1.f, 0.001f});
    ExpectNear(BallAt(3.5f), {0.5f, 0.9f, 1.4f / kP}, "at the target");
    ExpectNear(BallAt(9.f), {0.5f, 0.9f, 1.4f / kP}, "still there");
}

// The height, heading and live offset are all set to values that would move the ball if they were
// used. The flight fills all the time before the catch, so there is no wait and the catch is event
// 2.
TEST_F(BallEventTest, ACatchAtLocationRidesAtThePlayersFeet) {
    EntityPlayer* catcher =
        AddCatcher({.time = 1.f, .flight = 1.f, .trajectory = 1, .attach = 3, .height = 5.f});
    Build();
    EXPECT_EQ(mBall->mAutomaticBallEvents[2].mWhere, Where::AtEntityLocation);
    catcher->mLivePosition = {2.f, 3.f, 0.f};
    catcher->mLiveAngleInDegrees = 90.f;
    catcher->mLiveBallAttachOffset = {1.f, 1.f, 1.f};
    ExpectNear(BallAt(4.f), {2.f, 3.f, 0.f}, "no offset at all");
}

// The offset becomes (0.1, 0.2, 0.5) in the play's units. The flight and the release carry it
// already turned by the heading of -90 degrees, while the catch between them keeps the model's own
// value. The second catcher is there to make the ball leave the first, since a release needs a
// later catch.
TEST_F(BallEventTest, AttachPointOffsetsComeFromTheModelTurnedByTheCatchersHeading) {
    // The catcher runs along +x (heading -90) holding model "Runner", whose attach offset is given in 3D
    // units.
    EntityPlayer* first = AddCatcher({.time = 2.f,
                                      .flight = 1.f,
                                      .trajectory = 2,
                                      .attach = 2,
                                      .from = {0.f, 1.f},
                                      .to = {1.f, 1.f},
                                      .model = "Runner"});
    AddCatcher(
        {.time = 4.f, .flight = 1.f, .trajectory = 2, .attach = 1, .from = {3.f, 0.f}, .to = {3.f, 1.f}});
    // AddCatcher puts the model on the catching waypoint only; the starting waypoint needs it too
    // for the player to hold the same model along the whole run.
    first->GetRoute()->mWaypoints[0]->m3DModelName = "Runner";
    first->GetRoute()->mWaypoints[0]->mModelType = EntityWaypoint::ModelTypeEnum::Static;
    ModelOfEntity runner;
    runner.mName = "Runner";
    runner.mBallAttachOffset = {7.f, 14.f, 35.f};
    // The map borrows the model, so both must stay alive through Build. Names it does not hold,
    // such as the player's own PlayerIdle, give null.
    std::map<std::string, const ModelOfEntity*> pools = {{"Runner", &runner}};
    Build([&](const std::string& name) -> const ModelOfEntity* {
        auto it = pools.find(name);
        return it == pools.end() ? nullptr : it->second;
    });
    const auto& events = mBall->mAutomaticBallEvents;
    // start, wait, flight, catch, release, flight, catch
    ASSERT_EQ(events.size(), 7u);
    const Vector3 unrotated(7.f / 70.f, 14.f / 70.f, 35.f / 70.f);  // divided by G = (F, F, P)
    const Vector3 rotated = VMath::RotateAroundYAxis(-90.f * 0.01745329f, unrotated);
    ExpectNear(events[2].mWhereOffset, rotated, "the flight lands on the turned offset");
    ExpectNear(events[3].mWhereOffset, unrotated, "the catch keeps it unturned");
    EXPECT_EQ(events[4].mWhere, Where::AtAttachPoint);
    ExpectNear(events[4].mWhereOffset, rotated, "the release leaves from the turned offset too");
}

// The second ball has the same name, so only its animation type can keep it from getting events.
// Building twice must replace the list: start, wait, flight and catch make 4, where appending
// would give 8. The last call passes no play and has to return without touching anything.
TEST_F(BallEventTest, OnlyAutomaticBallsGetEventsAndTheyAreBuiltAfresh) {
    AddCatcher({.time = 2.f, .flight = 1.f});
    auto other = std::make_unique<EntityBall>();
    other->mName = "B";
    other->mAnimationType = EntityBall::AnimationTypeEnum::Waypoint;
    EntityBall* waypointBall = other.get();
    mPlay.AddBall(std::move(other));
    Build();
    Build();
    EXPECT_EQ(mBall->mAutomaticBallEvents.size(), 4u);
    EXPECT_TRUE(waypointBall->mAutomaticBallEvents.empty());
    AutomaticBallEventBuilder::PreProcessBallAnimations(nullptr, {});
}

// Four catches in a row give twelve events in groups of three: a start or release, a flight and a
// catch. The flights therefore stand at 1, 4, 7 and 10, and the checks below pick them by these
// indices.
TEST(BallEventFixtureTest, ThePassingDrillBuildsEveryEventKindAndStaysFinite) {
    VisualizationConversion::Reset();
    auto play = LoadFirstPlay("playbook-ball-events.3px");
    ASSERT_NE(play, nullptr);
    std::unique_ptr<XMLGameContainer> sport;
    ASSERT_EQ(XMLGameContainer::LoadFromFile(FixturePath("sport-soccer.3pg"), sport),
              XMLProcessingErrors::ErrorCodeEnum::Success);
    std::vector<std::unique_ptr<ModelOfEntity>> models;
    for (const XML3DModels& group : sport->m3DModels) {
        for (const XML3DModel& model : group.mModels) models.push_back(ModelOfEntity::CreateFromXML(&model));
    }
    // Returns the first model of that name, or null. The pointers belong to the models vector,
    // which must not change while they are in use.
    auto lookup = [&](const std::string& name) -> const ModelOfEntity* {
        for (const auto& m : models) {
            if (m->mName == name) return m.get();
        }
        return nullptr;
    };
    // Must come before the events are built and before the loop below, which follows each player's
    // route without checking it for null.
    play->AssignRoutes();
    AutomaticBallEventBuilder::PreProcessBallAnimations(play.get(), lookup);
    const EntityBall& ball = *play->mBalls[0];
    // Catches at 2 s (flight 2: no wait), 3 s, 5 s and the target at 7 s.
    std::vector<Type> types;
    for (const EntityEvent& e : ball.mAutomaticBallEvents) types.push_back(e.mType);
    const std::vector<Type> expected = {Type::BeAtLocation, Type::GoToEntity, Type::AttachToEntity,
                                        Type::BeAtLocation, Type::GoToEntity, Type::AttachToEntity,
                                        Type::BeAtLocation, Type::GoToEntity, Type::AttachToEntity,
                                        Type::BeAtLocation, Type::GoToEntity, Type::AttachToEntity};
    EXPECT_EQ(types, expected);
    const auto& e = ball.mAutomaticBallEvents;
    EXPECT_EQ(e[1].mHow, How::Arc);
    EXPECT_EQ(e[1].mWhere, Where::AtAttachPoint);
    EXPECT_EQ(e[4].mHow, How::DirectPath);
    EXPECT_EQ(e[4].mWhere, Where::AtCustomOffset);
    EXPECT_EQ(e[7].mHow, How::Ground);
    EXPECT_EQ(e[7].mWhere, Where::AtEntityLocation);
    ExpectNear(e[7].mLocation, {0.32f, 0.6f, 0.f}, "the catch point is the waypoint's true position");
    EXPECT_EQ(e[10].mEntity, play->mTargets[0].get());

    // Pose the players as their component does each frame and follow the ball through the play.
    for (float t = 0.f; t <= 9.f; t += 0.01f) {
        for (auto& player : play->mTeams[0]->mPlayers) {
            float heading = 0.f;
            // The players are posed before the ball is read, because a held ball takes its place
            // from their live values at that moment.
            player->GetRoute()->GetPositionAtTime(t, player->mLivePosition, heading);
            player->mLiveAngleInDegrees = heading;
            const ModelOfEntity* model = lookup(player->m3DModelName);
            // Scaled to the play's units like the offsets in the events. A player whose model is
            // unknown holds the ball with no offset.
            player->mLiveBallAttachOffset =
                model ? VMath::ComponentDivision(model->mBallAttachOffset,
                                                 VisualizationConversion::mFieldGlobalSpace2DTo3DGroundVector)
                      : Vector3(0.f);
        }
        Vector3 position;
        float heading;
        ball.GetEventLocationAtTime(t, position, heading);
        // A fatal check stops at the first bad sample and prints its time, instead of repeating
        // the failure for the rest of the play.
        ASSERT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z)) << t;
        ASSERT_TRUE(std::isfinite(heading)) << t;
    }
}

}  // namespace
}  // namespace kelv
