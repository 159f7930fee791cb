/*
 * Samples routes at chosen moments and compares position, heading, model and nearby waypoints with
 * values worked out by hand. Many tests turn a list of WP records into a route with MakeRoute and
 * read it back through SampleAt and ExpectAt, while others ask a single waypoint for its path
 * shape or load a fixture playbook. The last group builds whole plays and checks which entity
 * takes which route. Entities there have no route until AssignRoutes has run.
 */
#include "play/EntityPlay.h"
#include "play/EntityRoute.h"
#include "play/ModelSequence.h"
#include "play/VisualizationConversion.h"
#include "tests/play/PlayTestSupport.h"

#include <cmath>
#include <gtest/gtest.h>

namespace kelv {
namespace {

using namespace playtest;
using Timing = EntityRoute::AnimationTimingTypeEnum;
using Style = EntityWaypoint::PathStyleEnum;
using Turn = EntityWaypoint::RotationStyleEnum;

// Every field has a default, so a test names just what matters to it. Designated initialisers must
// follow the declaration order, with delta before delay and both before the lengths.
struct WP {
    float x = 0.f, y = 0.f;
    Style style = Style::Linear;
    float delta = 0.f, delay = 0.f, routeLength = 0.f, segmentLength = 0.f;
    float rotation = 0.f;
    Turn turn = Turn::None;
    std::string model;
    EntityWaypoint::ModelTypeEnum modelType = EntityWaypoint::ModelTypeEnum::None;
};

// Lengths are copied as given and not calculated from the points. A length-based test must
// therefore supply route and segment lengths that agree with its coordinates.
std::unique_ptr<EntityRoute> MakeRoute(Timing timing, const std::vector<WP>& points, float delay = 0.f,
                                       float rate = 1.f) {
    auto route = std::make_unique<EntityRoute>();
    route->mAnimationTimingType = timing;
    route->mDelayInSeconds = delay;
    route->mRateFactor = rate;
    for (const WP& p : points) {
        auto w = std::make_unique<EntityWaypoint>();
        // Visual and true position get the same point, so a result does not depend on which of the
        // two the sampling reads.
        w->m2DVisualPosition = w->m2DTruePosition = {p.x, p.y};
        w->mSegmentStyle = p.style;
        w->mDeltaTimeInSeconds = p.delta;
        w->mDelayInSeconds = p.delay;
        w->mRouteLength = p.routeLength;
        w->mSegmentLength = p.segmentLength;
        w->mRotationInDegrees = p.rotation;
        w->mRotationStyle = p.turn;
        w->m3DModelName = p.model;
        w->mModelType = p.modelType;
        route->mWaypoints.push_back(std::move(w));
    }
    return route;
}

struct Sample {
    Vector3 position;
    float heading = 0.f;
    std::string model, sequence;
    bool inSequence = false;
    Vector3 cameraOffset;
};

// Collects the output arguments in one value. They start out empty or zero, so an empty model in a
// result means that the route supplied no name.
Sample SampleAt(const EntityRoute& route, float t) {
    Sample s;
    route.GetPositionAndModelAtTime(t, s.position, s.heading, s.model, s.sequence, s.inSequence,
                                    s.cameraOffset);
    return s;
}

// Headings are compared as plain numbers without wrapping, so -90 and 270 count as different.
// Expected values must use the same range as the code that produced them.
void ExpectAt(const Sample& s, float x, float y, float heading, const std::string& where) {
    EXPECT_NEAR(s.position.x, x, 1e-5f) << where;
    EXPECT_NEAR(s.position.y, y, 1e-5f) << where;
    EXPECT_FLOAT_EQ(s.position.z, 0.f) << where;
    EXPECT_NEAR(s.heading, heading, 1e-3f) << where;
}

// Sampling a sequence depends on the scale between 2D and 3D units, which is static state, so each
// test starts and ends with the default conversion.
class RouteSamplingTest : public ::testing::Test {
protected:
    void SetUp() override { VisualizationConversion::Reset(); }
    void TearDown() override { VisualizationConversion::Reset(); }
};

// ============================================================================================
// Timing
// ============================================================================================
TEST_F(RouteSamplingTest, ATimeBasedRouteMovesHoldsAndEndsOnItsTimes) {
    // First delay 1; W1 after 2 s, held 1 s; W2 after 2 s more.
    auto route = MakeRoute(Timing::TimeBased, {{.x = 0, .y = 0, .delay = 1},
                                               {.x = 0, .y = 1, .delta = 2, .delay = 1},
                                               {.x = 1, .y = 1, .delta = 2}});
    // The timeline is: leave W0 at 1 s, reach W1 at 3 s, leave it at 4 s, reach W2 at 6 s. At 5 s
    // the entity is therefore one second into the two-second second segment, halfway along.
    struct Case {
        float t, x, y, heading;
    };
    const Case cases[] = {
        {0.f, 0.f, 0.f, 0.f},    {0.5f, 0.f, 0.f, 0.f},   // waiting at W0
        {2.f, 0.f, 0.5f, 0.f},                            // halfway to W1, heading +y
        {3.5f, 0.f, 1.f, 0.f},                            // held at W1
        {5.f, 0.5f, 1.f, -90.f},                          // halfway to W2, heading +x
        {6.f, 1.f, 1.f, -90.f},  {9.f, 1.f, 1.f, -90.f},  // at the end
    };
    for (const Case& c : cases)
        ExpectAt(SampleAt(*route, c.t), c.x, c.y, c.heading, "t=" + std::to_string(c.t));
    // Delays and travel times add up: 1 + 2 + 1 + 2 = 6.
    EXPECT_FLOAT_EQ(route->GetDurationInSeconds(), 6.f);
    // This is the arrival time, 1 + 2 = 3, and not the departure after the hold at 4.
    EXPECT_FLOAT_EQ(route->GetTimeAtWaypointIndex(1), 3.f);
    EXPECT_FLOAT_EQ(route->GetTimeAtWaypointIndex(2), 6.f);
    EXPECT_FLOAT_EQ(route->GetTimeAtWaypointIndex(0), 0.f);
    // An index past the end gives 0, the same answer as for the first waypoint, so 0 alone does
    // not prove that the index was valid.
    EXPECT_FLOAT_EQ(route->GetTimeAtWaypointIndex(3), 0.f);
    EXPECT_FLOAT_EQ(route->GetTimeAtWaypoint(route->mWaypoints[2].get()), 6.f);
    // A waypoint that is not in this route also gives 0; membership goes by the object, not by its
    // contents.
    EntityWaypoint stranger;
    EXPECT_FLOAT_EQ(route->GetTimeAtWaypoint(&stranger), 0.f);
}

TEST_F(RouteSamplingTest, ALengthBasedRouteMovesAtTheRateAfterItsDelay) {
    auto route = MakeRoute(Timing::LengthBased,
                           {{.x = 0, .y = 0}, {.x = 0, .y = 4, .routeLength = 4, .segmentLength = 4}},
                           /*delay*/ 1.f, /*rate*/ 10.f);
    // A rate of 10 moves one unit per second, so the four units take 4 s after the delay of 1 s.
    EXPECT_FLOAT_EQ(route->GetDurationInSeconds(), 5.f);
    ExpectAt(SampleAt(*route, 0.5f), 0, 0, 0, "before the delay");
    // Of the 3 s, one is spent on the delay, which leaves two units of travel.
    ExpectAt(SampleAt(*route, 3.f), 0, 2, 0, "2 units travelled");
    ExpectAt(SampleAt(*route, 8.f), 0, 4, 0, "at the end");
    EXPECT_FLOAT_EQ(route->GetTimeAtWaypointIndex(1), 5.f);
}

TEST_F(RouteSamplingTest, ARateFactorOfZeroOrBelowMeansNoMotionAndFiniteTimes) {
    for (float rate : {0.f, -2.f}) {
        auto route = MakeRoute(Timing::LengthBased,
                               {{.x = 0.2f, .y = 0.2f, .model = "PlayerIdle"},
                                {.x = 0.2f, .y = 0.6f, .routeLength = 0.4f, .segmentLength = 0.4f}},
                               0.f, rate);
        // Without motion there is no arrival to calculate, so a fixed 10 s stands in for the
        // duration and for the arrival time below.
        EXPECT_FLOAT_EQ(route->GetDurationInSeconds(), 10.f);
        // The 50 s sample lies far beyond the 10 s duration and must still give the start: with no
        // motion, running out of time does not jump the entity to the end.
        for (float t : {0.f, 1.f, 50.f}) {
            Sample s = SampleAt(*route, t);
            ExpectAt(s, 0.2f, 0.2f, 0.f, "rate " + std::to_string(rate));
            EXPECT_EQ(s.model, "PlayerIdle");
        }
        float arrival = route->GetTimeAtWaypointIndex(1);
        EXPECT_TRUE(std::isfinite(arrival));
        EXPECT_FLOAT_EQ(arrival, 10.f);
        EXPECT_EQ(route->GetWaypointPositionsAtTime(5.f, 0, 1).size(), 1u);  // still before the start
    }
    // A time-based route keeps its 10 s rule too, as the format defines it, and still moves.
    auto timed = MakeRoute(Timing::TimeBased, {{.x = 0, .y = 0}, {.x = 0, .y = 1, .delta = 2}}, 0.f, 0.f);
    EXPECT_FLOAT_EQ(timed->GetDurationInSeconds(), 10.f);
    // One second of a two-second segment puts the entity halfway, at 0.5, although the rate is 0.
    ExpectAt(SampleAt(*timed, 1.f), 0, 0.5f, 0, "time-based ignores the rate");
}

TEST_F(RouteSamplingTest, DurationsOfShortRoutes) {
    EXPECT_FLOAT_EQ(EntityRoute::CreateEmpty()->GetDurationInSeconds(), 0.f);
    // A length-based route with one waypoint has nothing to travel, so even its delay of 2 s does
    // not count towards the duration.
    EXPECT_FLOAT_EQ(MakeRoute(Timing::LengthBased, {{.x = 1}}, 2.f)->GetDurationInSeconds(), 0.f);
    // One time-based waypoint is the first and the last: its delay and its delta.
    EXPECT_FLOAT_EQ(MakeRoute(Timing::TimeBased, {{.delta = 0.5f, .delay = 1.f}})->GetDurationInSeconds(),
                    1.5f);
}

// ============================================================================================
// Path shapes
// ============================================================================================
TEST_F(RouteSamplingTest, StraightSegmentsHeadByTheirDirection) {
    // Heading 0 points along +y and decreases clockwise, so +x is -90 and -x is -270 rather than
    // 90. A segment of no length has no direction and falls back to 0.
    struct Case {
        Vector2 to;
        float heading;
    };
    const Case cases[] = {{{0, 1}, 0.f},     {{1, 0}, -90.f}, {{0, -1}, -180.f},
                          {{-1, 0}, -270.f}, {{1, 1}, -45.f}, {{0, 0}, 0.f}};
    // Bumpy and Sawtooth are sampled as plain straight lines, so all three styles share one table.
    for (Style style : {Style::Linear, Style::Bumpy, Style::Sawtooth}) {
        for (const Case& c : cases) {
            EntityWaypoint p, w;
            w.m2DVisualPosition = c.to;
            w.mSegmentStyle = style;
            Vector3 position;
            // Starts at a value that no case expects, so a heading left unwritten cannot pass as
            // 0.
            float heading = 1.f;
            w.InterpretPosition(&p, 0.5f, position, heading);
            EXPECT_NEAR(heading, c.heading, 1e-3f) << c.to.x << "," << c.to.y;
            EXPECT_NEAR(position.x, c.to.x * 0.5f, 1e-6f);
            EXPECT_NEAR(position.y, c.to.y * 0.5f, 1e-6f);
        }
    }
}

// Halfway between 10 and 80 degrees, Interpolate gives 10 + 0.5 * 70 = 45, Immediate gives the
// start's 10, and None adds nothing to the path heading of 0.
TEST_F(RouteSamplingTest, RotationStylesTurnTheEntityAlongTheSegment) {
    struct Case {
        Turn turn;
        float heading;
    };
    for (const Case& c :
         {Case{Turn::Interpolate, 45.f}, Case{Turn::Immediate, 10.f}, Case{Turn::None, 0.f}}) {
        auto route = MakeRoute(Timing::TimeBased,
                               {{.x = 0, .y = 0, .rotation = 10.f},
                                {.x = 0, .y = 1, .delta = 2, .delay = 1, .rotation = 80.f, .turn = c.turn}});
        ExpectAt(SampleAt(*route, 1.f), 0, 0.5f, c.heading, "halfway");
        // The segment ends at 2 s and the hold lasts until 3 s. During it the waypoint's own 80
        // degrees apply for each of the three styles, including None.
        ExpectAt(SampleAt(*route, 2.5f), 0, 1.f, 80.f, "held: the path heading plus the waypoint's turn");
    }
    auto reversed = MakeRoute(Timing::TimeBased,
                              {{.x = 0, .y = 0, .delay = 1, .rotation = 15.f}, {.x = 0, .y = 1, .delta = 1}});
    // Reversing adds half a turn to the waypoint's own rotation: 15 + 180 = 195.
    reversed->mWaypoints[0]->mReverseDirection = true;
    ExpectAt(SampleAt(*reversed, 0.5f), 0, 0, 195.f, "waiting at the start, turned round");
}

TEST_F(RouteSamplingTest, ArcsRunFromThePreviousWaypointToTheNextWithTheFormulasHeadings) {
    const float s45 = std::sin(45.f * 0.01745329f);
    const float c45 = std::cos(45.f * 0.01745329f);
    struct Case {
        Style style;
        Vector2 p, w;
        float headingAtHalf;  // the arc's formula plus 180
    };
    // The heading at the middle follows from the direction between the two ends alone: for the
    // same ends, the lower and the upper arc expect the same value although they pass through
    // different points.
    const Case cases[] = {
        {Style::LowerArc, {0, 0}, {1, 1}, 315.f},
        {Style::LowerArc, {0, 1}, {1, 0}, 225.f},
        {Style::LowerArc, {1, 0}, {0, 1}, 45.f},
        {Style::LowerArc, {1, 1}, {0, 0}, 135.f},
        {Style::UpperArc, {0, 0}, {1, 1}, 315.f},
        {Style::UpperArc, {0, 1}, {1, 0}, 225.f},
        {Style::UpperArc, {1, 0}, {0, 1}, 45.f},
        {Style::UpperArc, {1, 1}, {0, 0}, 135.f},
        // An elliptical arc keeps the formula's heading, not the ellipse's tangent.
        {Style::LowerArc, {0, 0}, {2, 1}, 315.f},
    };
    for (const Case& c : cases) {
        EntityWaypoint p, w;
        p.m2DVisualPosition = c.p;
        w.m2DVisualPosition = c.w;
        w.mSegmentStyle = c.style;
        Vector3 position;
        float heading = 0.f;
        const std::string label = std::string(c.style == Style::LowerArc ? "lower " : "upper ") +
                                  std::to_string(c.p.x) + "," + std::to_string(c.p.y) + " to " +
                                  std::to_string(c.w.x) + "," + std::to_string(c.w.y);
        // Fractions 0 and 1 must land on the two waypoints for each direction of travel. An arc
        // drawn from the wrong corner would still have a plausible middle, but would fail here.
        w.InterpretPosition(&p, 0.f, position, heading);
        EXPECT_NEAR(position.x, c.p.x, 1e-5f) << label;
        EXPECT_NEAR(position.y, c.p.y, 1e-5f) << label;
        w.InterpretPosition(&p, 1.f, position, heading);
        EXPECT_NEAR(position.x, c.w.x, 1e-5f) << label;
        EXPECT_NEAR(position.y, c.w.y, 1e-5f) << label;
        w.InterpretPosition(&p, 0.5f, position, heading);
        EXPECT_NEAR(heading, c.headingAtHalf, 1e-3f) << label;
        // Fractions above 1 are cut to 1, so an entity that is sampled late stays at the waypoint
        // and does not run on round the circle.
        w.InterpretPosition(&p, 1.7f, position, heading);  // clamped
        EXPECT_NEAR(position.x, c.w.x, 1e-5f) << label;
    }
    EntityWaypoint p, w;
    w.m2DVisualPosition = {1, 1};
    Vector3 position;
    float heading;
    w.mSegmentStyle = Style::LowerArc;
    w.InterpretPosition(&p, 0.5f, position, heading);
    // From (0, 0) to (1, 1) the lower arc passes (0.293, 0.707) at its middle, while the upper arc
    // passes the mirrored point (0.707, 0.293).
    EXPECT_NEAR(position.x, 1.f - c45, 1e-5f);
    EXPECT_NEAR(position.y, s45, 1e-5f);
    w.mSegmentStyle = Style::UpperArc;
    w.InterpretPosition(&p, 0.5f, position, heading);
    EXPECT_NEAR(position.x, s45, 1e-5f);
    EXPECT_NEAR(position.y, 1.f - c45, 1e-5f);
    // Unequal sides stretch the circle into an ellipse: x is 2 - 2 * 0.7071 = 0.586 and y stays at
    // 0.707.
    w.m2DVisualPosition = {2, 1};
    w.mSegmentStyle = Style::LowerArc;
    w.InterpretPosition(&p, 0.5f, position, heading);
    EXPECT_NEAR(position.x, 2.f - 2.f * c45, 1e-5f);
    EXPECT_NEAR(position.y, s45, 1e-5f);
}

TEST_F(RouteSamplingTest, StepAndUnknownSegmentsKeepTheFormatsBehaviourOfTheOrigin) {
    // Nothing defines a step: the entity stands at the 2D origin for the whole segment. A jump
    // (None) stands at the segment's end.
    struct Case {
        Style style;
        float x, y;
    };
    for (const Case& c :
         {Case{Style::Step, 0, 0}, Case{Style::Unknown, 0, 0}, Case{Style::None, 0.6f, 0.8f}}) {
        // The segment starts away from the origin, so a result of (0, 0) cannot be confused with
        // standing still at the first waypoint.
        auto route = MakeRoute(
            Timing::TimeBased,
            {{.x = 0.5f, .y = 0.5f}, {.x = 0.6f, .y = 0.8f, .style = c.style, .delta = 2, .delay = 1}});
        ExpectAt(SampleAt(*route, 1.f), c.x, c.y, 0.f, "moving");
        // The segment lasts 2 s and the hold runs to 3 s, so this moment is inside the hold. The
        // position does not change between moving and being held, even for the styles that stand
        // at the origin.
        ExpectAt(SampleAt(*route, 2.5f), c.x, c.y, 0.f, "held");
    }
}

TEST_F(RouteSamplingTest, EveryPathShapeOfTheFixtureSamples) {
    auto play = LoadFirstPlay("playbook-paths.3px");
    ASSERT_NE(play, nullptr);
    play->AssignRoutes();
    // Linear shows the plain midpoint: from (0, 0.2) to (0.1, 0.3) it is (0.05, 0.25). Step falls
    // to the origin, while Jump and Undefined already stand at the segment's end.
    struct Case {
        const char* player;
        float x, y;
    };
    // Halfway along each player's one segment, from (x, 0.2) to (x + 0.1, 0.3).
    const Case cases[] = {{"Linear", 0.05f, 0.25f}, {"Sawtooth", 0.35f, 0.25f}, {"Bumpy", 0.45f, 0.25f},
                          {"Step", 0.f, 0.f},       {"Jump", 0.7f, 0.3f},       {"Undefined", 0.8f, 0.3f},
                          {"Pivot", 0.1f, 0.7f},    {"Statue", 0.5f, 0.6f}};
    for (const Case& c : cases) {
        EntityPlayer* player = FindPlayer(*play, c.player);
        ASSERT_NE(player, nullptr) << c.player;
        ASSERT_NE(player->GetRoute(), nullptr) << c.player;
        // Pivot is sampled at 1 s instead of 0.5 s, the same moment at which its turned heading is
        // checked below.
        float t = std::string(c.player) == "Pivot" ? 1.f : 0.5f;
        Vector3 position;
        float heading;
        player->GetRoute()->GetPositionAtTime(t, position, heading);
        EXPECT_NEAR(position.x, c.x, 1e-5f) << c.player;
        EXPECT_NEAR(position.y, c.y, 1e-5f) << c.player;
    }
    Vector3 position;
    float heading;
    FindPlayer(*play, "Pivot")->GetRoute()->GetPositionAtTime(1.f, position, heading);
    EXPECT_NEAR(heading, 45.f, 1e-3f);
    // The arcs are checked by heading alone, which is 315 for both, in line with the table for
    // arcs running up and to the right.
    FindPlayer(*play, "LowerArc")->GetRoute()->GetPositionAtTime(0.5f, position, heading);
    EXPECT_NEAR(heading, 315.f, 1e-3f);
    FindPlayer(*play, "UpperArc")->GetRoute()->GetPositionAtTime(0.5f, position, heading);
    EXPECT_NEAR(heading, 315.f, 1e-3f);
}

TEST_F(RouteSamplingTest, StoredLengthsFollowTheirDefinition) {
    EntityWaypoint p, w;
    p.mRouteLength = 1.f;
    w.m2DVisualPosition = {3, 4};
    // The segment is the 3-4-5 triangle's long side, and the route length adds it to the previous
    // waypoint's running total: 1 + 5 = 6.
    w.CalculateLengths(&p);
    EXPECT_FLOAT_EQ(w.mSegmentLength, 5.f);
    EXPECT_FLOAT_EQ(w.mRouteLength, 6.f);
    w.m2DVisualPosition = {1, 1};
    w.mSegmentStyle = Style::UpperArc;
    w.CalculateLengths(&p);
    EXPECT_NEAR(w.mSegmentLength, 1.5707963f, 1e-5f);  // a quarter circle of radius 1
    w.mSegmentStyle = Style::Step;
    // A step has no length of its own to calculate, so a value already stored must survive the
    // call; 9 is chosen because no formula here would give it.
    w.mSegmentLength = 9.f;
    w.CalculateLengths(&p);
    EXPECT_FLOAT_EQ(w.mSegmentLength, 9.f);
    // Without a previous waypoint this one is the route's first: nothing leads to it, so its style
    // becomes None and the running total starts at 0.
    w.CalculateLengths(nullptr);
    EXPECT_EQ(w.mSegmentStyle, Style::None);
    EXPECT_FLOAT_EQ(w.mRouteLength, 0.f);
}

// ============================================================================================
// Models and sequences
// ============================================================================================
TEST_F(RouteSamplingTest, TheModelComesFromTheLastWaypointThatNamesOne) {
    // The route is looked up and sampled directly, so no assignment to a player is needed here.
    auto play = LoadFirstPlay("playbook-basic.3px");
    ASSERT_NE(play, nullptr);
    const EntityRoute& r1 = *FindRoute(*play, "R1");  // PlayerIdle at W0, PlayerRun1 at W1, none at W2
    EXPECT_EQ(SampleAt(r1, 0.5f).model, "PlayerIdle");
    EXPECT_EQ(SampleAt(r1, 2.f).model, "PlayerIdle");
    EXPECT_EQ(SampleAt(r1, 3.5f).model, "PlayerIdle");  // held at W1: the segment's start chose
    // Once the entity has left W1, that waypoint is the start of the current segment and its model
    // takes over. W2 names none, so the same model stays to the end.
    EXPECT_EQ(SampleAt(r1, 5.f).model, "PlayerRun1");
    EXPECT_EQ(SampleAt(r1, 8.f).model, "PlayerRun1");
    // The arc has a radius of 0.1, so its middle is at 0.4 - 0.0707 = 0.3293 and 0.5 + 0.0707 =
    // 0.5707.
    Sample onArc = SampleAt(r1, 5.f);
    ExpectAt(onArc, 0.4f - 0.1f * std::cos(45.f * 0.01745329f), 0.5f + 0.1f * std::sin(45.f * 0.01745329f),
             315.f, "R1 arc");
    EXPECT_FALSE(onArc.inSequence);
}

class SequenceRouteTest : public RouteSamplingTest {
protected:
    void SetUp() override {
        // The override replaces the base version, so the conversion reset has to be called
        // explicitly.
        RouteSamplingTest::SetUp();
        mSequence.mName = "Run";
        mSequence.mStride = 1.f;
        mSequence.mCameraAttachOffset = {0.f, 1.6f, 0.2f};
        for (const char* name : {"F0", "F1", "F2", "F3"}) {
            ModelOfEntity frame;
            frame.mName = name;
            mSequence.mSequence.push_back(frame);
        }
        // Length-based at one 2D unit per second: the distance travelled is the time.
        mRoute = MakeRoute(Timing::LengthBased,
                           {{.x = 0, .y = 0, .modelType = EntityWaypoint::ModelTypeEnum::Sequence},
                            {.x = 0, .y = 1, .routeLength = 1, .segmentLength = 1, .model = "PlayerIdle"}},
                           0.f, 10.f);
        // The waypoint holds a plain pointer to the sequence, which the fixture owns. Changes a
        // test makes to mSequence later are therefore seen by the next sample.
        mRoute->mWaypoints[0]->mModelSequence = &mSequence;
    }
    // Declared before the route, so it is destroyed after it and the waypoint's pointer stays
    // valid for the route's whole life.
    ModelSequence mSequence;
    std::unique_ptr<EntityRoute> mRoute;
};

TEST_F(SequenceRouteTest, TheFrameFollowsTheDistanceTravelled) {
    struct Case {
        // The frame is the fraction of the current stride times four, rounded down: 0.3 gives 1.2
        // and F1, 0.8 gives 3.2 and F3. Whole strides drop out, so 2.6 counts as 0.6, giving 2.4
        // and F2.
        float travelled;  // in 3D units of the stride
        const char* frame;
    };
    // F = 70: 1/70 2D units is one stride of 3D travel, over which the four frames run once.
    const Case cases[] = {{0.1f, "F0"}, {0.3f, "F1"}, {0.5f, "F2"}, {0.8f, "F3"}, {1.3f, "F1"}, {2.6f, "F2"}};
    for (const Case& c : cases) {
        // Dividing by 70 turns the 3D distance into 2D units, which at this route's speed is also
        // the time in seconds.
        Sample s = SampleAt(*mRoute, c.travelled / 70.f);
        EXPECT_EQ(s.model, c.frame) << c.travelled;
        EXPECT_EQ(s.sequence, "Run");
        EXPECT_TRUE(s.inSequence);
        EXPECT_EQ(s.cameraOffset, Vector3(0.f, 1.6f, 0.2f));
    }
    // At time 0 the sequence is already running, so the first frame appears together with its
    // flag, not just once the entity moves.
    Sample start = SampleAt(*mRoute, 0.f);
    EXPECT_EQ(start.model, "F0");
    EXPECT_TRUE(start.inSequence);
    // At the end the last waypoint's own model wins; the sequence's flag and offset stay.
    Sample end = SampleAt(*mRoute, 5.f);
    EXPECT_EQ(end.model, "PlayerIdle");
    EXPECT_TRUE(end.inSequence);
}

TEST_F(SequenceRouteTest, MissingOrEmptySequencesAndDamagedStridesAreHarmless) {
    mSequence.mStride = 0.f;
    // A stride of 0 cannot be divided into frames, so the first frame is used for the whole
    // segment.
    EXPECT_EQ(SampleAt(*mRoute, 0.5f).model, "F0");
    mSequence.mSequence.clear();
    mRoute->mWaypoints[0]->m3DModelName = "PlayerIdle";
    EXPECT_EQ(SampleAt(*mRoute, 0.f).model, "PlayerIdle");  // a linked sequence without frames
    // Once the entity moves, the empty sequence is asked for a frame and has none. The waypoint's
    // own name, which served at time 0, is not used as a substitute.
    EXPECT_EQ(SampleAt(*mRoute, 0.5f).model, "");
    mRoute->mWaypoints[0]->mModelSequence = nullptr;
    // With the link gone, the waypoint is still of the Sequence type, so its model name is ignored
    // even at the start, unlike in the case of a linked but empty sequence.
    EXPECT_EQ(SampleAt(*mRoute, 0.f).model, "");  // an unknown sequence: keep the entity's model
    EXPECT_FALSE(SampleAt(*mRoute, 0.5f).inSequence);
}

// ============================================================================================
// The waypoints around a moment
// ============================================================================================
TEST_F(RouteSamplingTest, TheWaypointWindowFollowsTheEntity) {
    auto route = MakeRoute(Timing::TimeBased, {{.x = 0, .y = 0, .delay = 1},
                                               {.x = 0, .y = 1, .delta = 2, .delay = 1},
                                               {.x = 1, .y = 1, .delta = 2}});
    // Packs each returned point into one number, so a whole window can be compared as a short
    // list. The two counts are how many waypoints to include behind and ahead of the entity.
    auto ys = [&](float t, int behind, int ahead) {
        std::vector<float> out;
        for (const Vector3& p : route->GetWaypointPositionsAtTime(t, behind, ahead))
            out.push_back(p.x * 10 + p.y);
        return out;
    };
    // Points written as 10 x + y: W0 = 0, W1 = 1, W2 = 11.
    EXPECT_EQ(ys(0.5f, 1, 2), (std::vector<float>{0, 1, 11}));  // before the start
    // While the entity waits at the start, W0 already counts as behind it. Asking for none behind
    // therefore leaves W1 as the first point.
    EXPECT_EQ(ys(0.5f, 0, 1), (std::vector<float>{1}));
    EXPECT_EQ(ys(2.f, 1, 2), (std::vector<float>{0, 1, 11}));  // moving to W1
    EXPECT_EQ(ys(2.f, 0, 1), (std::vector<float>{1}));
    // On arrival W1 moves from ahead to behind, and W0 drops out because one waypoint behind was
    // asked for.
    EXPECT_EQ(ys(3.5f, 1, 2), (std::vector<float>{1, 11}));  // held at W1: W2 is next
    EXPECT_EQ(ys(7.f, 1, 2), (std::vector<float>{11}));      // past the end
    // Past the end nothing lies ahead, so the list is empty unless points behind are wanted.
    EXPECT_TRUE(ys(7.f, 0, 2).empty());
    auto single = MakeRoute(Timing::TimeBased, {{.x = 0.5f}});
    // A lone waypoint without a delay has already been reached at 1 s, so it appears as behind and
    // never as ahead.
    EXPECT_EQ(single->GetWaypointPositionsAtTime(1.f, 1, 2).size(), 1u);
    EXPECT_TRUE(single->GetWaypointPositionsAtTime(1.f, 0, 2).empty());
    EXPECT_TRUE(EntityRoute::CreateEmpty()->GetWaypointPositionsAtTime(1.f, 1, 2).empty());
}

// ============================================================================================
// Route assignment
// ============================================================================================
struct PlayBuilder {
    // Builds a play by hand. The play owns everything added, and the plain pointers handed out
    // stay valid as the lists grow, because the lists hold owning pointers to separately allocated
    // objects.
    EntityPlay play;
    EntityTeam* team = nullptr;
    PlayBuilder() {
        auto t = std::make_unique<EntityTeam>();
        // The pointer is taken before the move, after which the local owner is empty.
        team = t.get();
        play.AddTeam(std::move(t));
    }
    EntityPlayer* Player(const std::string& name, Vector2 at) {
        auto p = std::make_unique<EntityPlayer>();
        p->mName = name;
        p->m2DVisualPosition = at;
        team->mPlayers.push_back(std::move(p));
        return team->mPlayers.back().get();
    }
    EntityBall* Ball(Vector2 at, EntityBall::AnimationTypeEnum type) {
        auto b = std::make_unique<EntityBall>();
        b->m2DVisualPosition = at;
        b->mAnimationType = type;
        play.AddBall(std::move(b));
        return play.mBalls.back().get();
    }
    // Each route starts at the given point and runs one unit up in one second. The start is what
    // the assignment tests vary, along with the order of these calls.
    EntityRoute* Route(Vector2 start) {
        play.AddRoute(MakeRoute(
            Timing::TimeBased, {{.x = start.x, .y = start.y}, {.x = start.x, .y = start.y + 1, .delta = 1}}));
        return play.mRoutes.back().get();
    }
};

TEST(RouteAssignmentTest, AnEntityWithinReachOfARoutesStartTakesIt) {
    PlayBuilder b;
    // The offset of 0.01 is still within reach of R0's start, while the next player is 0.02 from
    // R1's start and misses it.
    EntityPlayer* near = b.Player("Near", {0.01f, 0.f});
    EntityPlayer* far = b.Player("Far", {1.02f, 0.f});
    // This ball stands exactly on R2's start, so distance cannot be the reason it goes without;
    // its animation type is.
    EntityBall* automatic = b.Ball({2.f, 0.f}, EntityBall::AnimationTypeEnum::Automatic);
    EntityBall* waypoint = b.Ball({3.f, 0.f}, EntityBall::AnimationTypeEnum::Waypoint);
    EntityRoute* r0 = b.Route({0, 0});
    EntityRoute* r1 = b.Route({1, 0});
    EntityRoute* r2 = b.Route({2, 0});
    EntityRoute* r3 = b.Route({3, 0});
    b.play.AssignRoutes();
    EXPECT_EQ(near->GetRoute(), r0);
    EXPECT_EQ(r0->GetRoutedEntity(), near);
    EXPECT_EQ(far->GetRoute(), nullptr) << "0.02 away is out of reach";
    EXPECT_FALSE(r1->HasRoutedEntity());
    EXPECT_EQ(automatic->GetRoute(), nullptr) << "an Automatic ball never gets a route";
    EXPECT_FALSE(r2->HasRoutedEntity());
    EXPECT_EQ(waypoint->GetRoute(), r3);
    EXPECT_EQ(r3->GetRoutedEntity(), waypoint);

    // Clearing unlinks the entities; the routes keep their entity until the next assignment.
    b.play.ClearRouteAssignments();
    // After clearing, the two sides disagree on purpose: the player has no route while the route
    // still names the player. Code that needs the current link has to ask the entity.
    EXPECT_EQ(near->GetRoute(), nullptr);
    EXPECT_EQ(r0->GetRoutedEntity(), near);
    // Assigning again must not be held back by the entity still named on the route, so the player
    // gets the same route back.
    b.play.AssignRoutes();
    EXPECT_EQ(near->GetRoute(), r0);
}

TEST(RouteAssignmentTest, TwoRoutesFromOnePlayerGoToTheFirstInCreationOrder) {
    PlayBuilder b;
    EntityPlayer* player = b.Player("P", {0.5f, 0.5f});
    // Both routes start exactly at the player, so distance gives no winner and creation order
    // decides. The player takes one route only, which leaves the second without an entity.
    EntityRoute* first = b.Route({0.5f, 0.5f});
    EntityRoute* second = b.Route({0.5f, 0.5f});
    b.play.AssignRoutes();
    EXPECT_EQ(player->GetRoute(), first);
    EXPECT_FALSE(second->HasRoutedEntity());
}

TEST(RouteAssignmentTest, ATakenRouteIsPassedOverSoLaterRoutesStillFindTheirPlayers) {
    // The ball's candidate for R1 (0.005 away) sorts before P2's candidate for R2 (0.008 away);
    // it is passed over rather than ending the pass.
    PlayBuilder b;
    // P1 is at distance 0 and takes R1 first, so R1 is already gone when the ball's turn comes at
    // 0.005. P2 follows at 0.008 and must still be considered.
    EntityPlayer* p1 = b.Player("P1", {0.f, 0.f});
    EntityPlayer* p2 = b.Player("P2", {1.008f, 0.f});
    // The ball is only there to get in the way, so its pointer is not kept.
    b.Ball({0.005f, 0.f}, EntityBall::AnimationTypeEnum::Waypoint);
    EntityRoute* r1 = b.Route({0, 0});
    EntityRoute* r2 = b.Route({1, 0});
    b.play.AssignRoutes();
    EXPECT_EQ(p1->GetRoute(), r1);
    EXPECT_EQ(p2->GetRoute(), r2);
}

TEST(RouteAssignmentTest, TheBasicPlaybookAssignsEveryRouteDespiteABallOnAPlayersStart) {
    auto play = LoadFirstPlay("playbook-basic.3px");
    ASSERT_NE(play, nullptr);
    play->AssignRoutes();
    EXPECT_EQ(FindPlayer(*play, "P1")->GetRoute(), FindRoute(*play, "R1"));
    EXPECT_EQ(FindPlayer(*play, "P2")->GetRoute(), FindRoute(*play, "R2"));
    EXPECT_EQ(FindPlayer(*play, "D1")->GetRoute(), nullptr);
    // The second ball gets the remaining route and the first ends up with none, as does D1. Being
    // left without a route is a normal result for an entity, not an error.
    EXPECT_EQ(play->mBalls[1]->GetRoute(), FindRoute(*play, "R3"));
    EXPECT_EQ(play->mBalls[0]->GetRoute(), nullptr);
}

}  // namespace
}  // namespace kelv
