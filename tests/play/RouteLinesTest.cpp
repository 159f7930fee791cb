// Route lines, trails and highlight discs under balls and players.
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Engine.h"
#include "play/EntityBall.h"
#include "play/EntityBallComponent.h"
#include "play/EntityDaisComponent.h"
#include "play/EntityPlayer.h"
#include "play/EntityPlayerComponent.h"
#include "play/EntityRoute.h"
#include "play/EntityRouteComponent.h"
#include "play/EntityTrailComponent.h"
#include "play/EntityWaypoint.h"
#include "play/PlayClock.h"
#include "play/PlayTemplates.h"
#include "play/VisualizationConversion.h"
#include "tests/play/PlayTestSupport.h"

#include <gtest/gtest.h>

namespace kelv {
namespace {

// Both the templates and the static conversion settings must be in place before a test makes a
// child: the first supply the child objects, the second turn 2D points into the world positions
// compared below.
class RouteLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        VisualizationConversion::Reset();
        RegisterPlayTemplates();
    }
    void TearDown() override {
        VisualizationConversion::Reset();
        PlayClock::SetCurrentPlayTimeInSeconds(0.f);
    }

    // Puts component C on a fresh object and links it to the entity by address, so the entity is
    // shared with the test and not copied.
    template <class C, class E>
    C* Make(E& entity) {
        SceneObject* object = SceneObject::Create("Entity");
        return object->AddComponent<C>(&entity);
    }

    // Fills in visual positions only. Times and lengths keep their defaults, which is enough for a
    // line that draws every waypoint but not for sampling the route by time.
    static std::unique_ptr<EntityRoute> RouteThrough(const std::vector<Vector2>& points) {
        auto route = EntityRoute::CreateEmpty();
        for (const Vector2& p : points) {
            auto waypoint = std::make_unique<EntityWaypoint>();
            waypoint->m2DVisualPosition = p;
            route->mWaypoints.push_back(std::move(waypoint));
        }
        return route;
    }

    Engine mEngine;
};

// The line always receives its points, but it is enabled only when there is something to draw: one
// point gives a count of 1 and a disabled line, three points an enabled one.
TEST_F(RouteLinesTest, WaypointLineAndItsEnabledFlag) {
    struct Case {
        std::vector<Vector2> points;
        bool enabled;
    };
    for (const Case& c :
         {Case{{{0.1f, 0.2f}}, false}, Case{{{0.1f, 0.2f}, {0.3f, 0.4f}, {0.5f, 0.1f}}, true}}) {
        EntityBall ball;
        ball.mAnimationType = EntityBall::AnimationTypeEnum::Waypoint;
        auto route = RouteThrough(c.points);
        // The link between route and ball is set by hand in both directions, as no play runs its
        // assignment here. It must exist before the route child is made, because the line is
        // checked right after that without an engine step.
        route->SetRoutedEntity(&ball);
        ball.SetRoute(route.get());
        auto* component = Make<EntityBallComponent>(ball);
        component->CreateSceneObjectRoute();
        LineRenderer* line = component->GetRouteController()->GetLineRenderer();
        ASSERT_NE(line, nullptr);
        // A wrong count stops the test before the loop indexes past the line's points.
        ASSERT_EQ(line->GetPositionCount(), c.points.size());
        for (size_t i = 0; i < c.points.size(); ++i) {
            // The expected point goes through the same conversion as the entities, at height 0, so
            // the test checks which points are used and in what order, not the conversion itself.
            EXPECT_EQ(line->GetPosition(i), EntityBaseComponent::WorldPositionOf(c.points[i], 0.f));
        }
        EXPECT_EQ(line->IsEnabled(), c.enabled);
        EXPECT_TRUE(line->GetUseWorldSpace());
        EXPECT_FALSE(line->GetLoop());
        EXPECT_FLOAT_EQ(line->GetStartWidth(), 0.1f);
    }
}

TEST_F(RouteLinesTest, AutomaticBallHasAnEmptyDisabledLine) {
    EntityBall ball;
    ball.mAnimationType = EntityBall::AnimationTypeEnum::Automatic;
    auto* component = Make<EntityBallComponent>(ball);
    component->CreateSceneObjectRoute();
    LineRenderer* line = component->GetRouteController()->GetLineRenderer();
    EXPECT_EQ(line->GetPositionCount(), 0u);
    EXPECT_FALSE(line->IsEnabled());
    // The entity itself keeps no route: only the line holds the empty one.
    EXPECT_EQ(ball.GetRoute(), nullptr);
    // The controller holds a stand-alone empty route that points back at the ball, so code reading
    // the line's route needs no null case.
    ASSERT_NE(component->GetRouteController()->Route(), nullptr);
    EXPECT_EQ(component->GetRouteController()->Route()->GetRoutedEntity(), &ball);
}

TEST_F(RouteLinesTest, PlayerLineShowsOneWaypointBehindAndTwoAhead) {
    auto play = playtest::LoadFirstPlay("playbook-basic.3px");
    ASSERT_NE(play, nullptr);
    // Players of a loaded play have no route until this runs, so the search below would find
    // nobody without it.
    play->AssignRoutes();
    EntityPlayer* routed = nullptr;
    for (auto& team : play->mTeams) {
        for (auto& p : team->mPlayers) {
            // The first player with at least three waypoints is taken; with fewer, a window of one
            // behind and two ahead could not differ from the whole route.
            if (!routed && p->GetRoute() && p->GetRoute()->mWaypoints.size() >= 3) routed = p.get();
        }
    }
    ASSERT_NE(routed, nullptr) << "the fixture should hold a player route of three waypoints or more";
    auto* component = Make<EntityPlayerComponent>(*routed);
    component->CreateSceneObjectRoute();
    EntityRouteComponent* lines = component->GetRouteController();
    EXPECT_EQ(lines->ThreeDRenderingMode(), EntityRouteComponent::ThreeDRenderingModeEnum::Partial);
    for (float t : {0.f, 1.f, 3.f}) {
        // The clock is set before the step because the update reads it to choose the window.
        PlayClock::SetCurrentPlayTimeInSeconds(t);
        mEngine.Step(0.125f);
        // The arguments are one waypoint behind and two ahead, matching the Partial mode that a
        // player's line starts in. The expected list comes from the route itself, so this checks
        // that the line follows the route's window.
        const auto expected = routed->GetRoute()->GetWaypointPositionsAtTime(t, 1, 2);
        const LineRenderer* line = lines->GetLineRenderer();
        ASSERT_EQ(line->GetPositionCount(), expected.size()) << t;
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(line->GetPosition(i), EntityBaseComponent::WorldPositionOf(Vector2(expected[i]), 0.f));
        }
    }
    // Timed mode draws no waypoints here: after the switch and one display update, the line that
    // Partial mode had filled is empty.
    lines->SetRouteModeTimed(1.f, 1.f);
    lines->UpdateRouteDisplay(1.f);
    EXPECT_EQ(lines->GetLineRenderer()->GetPositionCount(), 0u);
}

// Each setter is given values outside its range, and the nearest limit must be stored instead of
// the call being refused.
TEST_F(RouteLinesTest, SettersClampTheirValues) {
    EntityPlayer player;
    auto* component = Make<EntityPlayerComponent>(player);
    component->CreateSceneObjectRoute();
    component->CreateSceneObjectTrail();
    component->CreateSceneObjectHighlight();
    EntityRouteComponent* route = component->GetRouteController();
    // Counts are held between 0 and 100, so -3 becomes 0 and 500 becomes 100.
    route->SetRouteModePartial(-3, 500);
    EXPECT_EQ(route->PartialNumWaypointsBehind(), 0);
    EXPECT_EQ(route->PartialNumWaypointsAhead(), 100);
    // Distances are held between 0.01 and 10. Zero therefore becomes 0.01, which keeps a small
    // stretch of the route in play.
    route->SetRouteModeLength(0.f, 20.f);
    EXPECT_FLOAT_EQ(route->LengthDistanceBehind(), 0.01f);
    EXPECT_FLOAT_EQ(route->LengthDistanceAhead(), 10.f);
    route->SetRouteModeTimed(0.f, 200.f);
    EXPECT_FLOAT_EQ(route->TimedBehind(), 0.01f);
    EXPECT_FLOAT_EQ(route->TimedAhead(), 100.f);
    // The offset is applied to the child's local height, so it is read back from the transform: 25
    // is cut to 10.
    route->SetRouteHeightOffset(25.f);
    EXPECT_FLOAT_EQ(route->mRouteSceneObject->GetTransform().GetLocalPosition().y, 10.f);

    EntityTrailComponent* trail = component->GetTrailController();
    TrailRenderer* renderer = trail->GetTrailRenderer();
    // Player defaults from configuration.
    EXPECT_FLOAT_EQ(renderer->GetTime(), 2.5f);
    EXPECT_FLOAT_EQ(renderer->GetStartWidth(), 0.3f);
    EXPECT_FLOAT_EQ(trail->mTrailSceneObject->GetTransform().GetLocalPosition().y, 0.1f);
    trail->SetTrailTimeToLive(20.f);
    // Start and end width are limited separately to the same range, 0.01 to 5, so 0 rises to 0.01
    // while 9 drops to 5.
    trail->SetTrailWidth(0.f, 9.f);
    EXPECT_FLOAT_EQ(renderer->GetTime(), 10.f);
    EXPECT_FLOAT_EQ(renderer->GetStartWidth(), 0.01f);
    EXPECT_FLOAT_EQ(renderer->GetEndWidth(), 5.f);
    EXPECT_FLOAT_EQ(component->GetHighlight()->GetTransform().GetLocalPosition().y, 0.02f);
}

TEST_F(RouteLinesTest, ColoursAndTrailGradient) {
    EntityBall ball;
    auto* component = Make<EntityBallComponent>(ball);
    component->CreateSceneObjectRoute();
    component->CreateSceneObjectTrail();
    component->CreateSceneObjectHighlight();
    const Color red{1.f, 0.f, 0.f, 1.f};
    // One colour is sent to all three children. The route must carry it in both the base and the
    // emission property, with the emission keyword on.
    component->ShowRoute(true, red);
    component->ShowTrail(true, red);
    component->ShowHighlight(true, red);
    auto& routeMaterial = component->GetRouteController()->GetRouteMaterial();
    EXPECT_TRUE(routeMaterial->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(routeMaterial->GetColor(MaterialProperty::EmissionColor), red);
    EXPECT_EQ(routeMaterial->GetColor(), red);
    EXPECT_EQ(component->GetHighlightController()->GetDaisMaterial()->GetColor(), red);
    EXPECT_TRUE(component->GetRouteController()->mRouteSceneObject->IsActiveSelf());

    const Gradient& gradient = component->GetTrailController()->GetTrailRenderer()->GetColorGradient();
    // The key counts are asserted first because the checks below index into both lists. The colour
    // runs to black at the last key, while the opacity has its own four keys and is down to 0.25
    // at 0.6 of the length.
    ASSERT_EQ(gradient.GetColorKeys().size(), 3u);
    EXPECT_EQ(gradient.GetColorKeys()[1].time, 0.5f);
    EXPECT_EQ(gradient.GetColorKeys()[2].color, Colors::Black);
    ASSERT_EQ(gradient.GetAlphaKeys().size(), 4u);
    EXPECT_FLOAT_EQ(gradient.GetAlphaKeys()[2].alpha, 0.25f);
    EXPECT_FLOAT_EQ(gradient.GetAlphaKeys()[2].time, 0.6f);
    // The material's copy is the renderer's own, not the template's shared one.
    EXPECT_NE(routeMaterial->GetName().find(Renderer::kInstanceSuffix), std::string::npos);
}

TEST_F(RouteLinesTest, MakingAChildTwiceGivesTheSameObjectHiddenAgain) {
    EntityBall ball;
    auto* component = Make<EntityBallComponent>(ball);
    SceneObject* first = component->CreateSceneObjectTrail();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "Trail");
    // The trail is shown in between, so that the second creation has something to hide; otherwise
    // the last check could not tell hidden again from never shown.
    component->ShowTrail(true, Colors::White);
    EXPECT_TRUE(component->GetTrailController()->mTrailSceneObject->IsActiveSelf());
    // The pointer is the same, so controllers and references taken earlier stay valid after a
    // repeated call.
    EXPECT_EQ(component->CreateSceneObjectTrail(), first);
    EXPECT_FALSE(component->GetTrailController()->mTrailSceneObject->IsActiveSelf());
    EXPECT_EQ(first->GetTransform().GetParent(), &component->GetTransform());
}

// Written without the fixture, whose SetUp would register the templates this test needs to be
// absent.
TEST(RouteLinesWithoutTemplatesTest, MissingTemplateGivesNoChildAndSettersStaySafe) {
    Engine engine;  // no templates registered
    EntityBall ball;
    SceneObject* object = SceneObject::Create("Entity");
    auto* component = object->AddComponent<EntityBallComponent>(&ball);
    // The capture starts before the first call because it keeps only lines logged during its
    // lifetime.
    playtest::LogCapture log;
    EXPECT_EQ(component->CreateSceneObjectRoute(), nullptr);
    component->ShowRoute(true, Colors::White);
    // No trail creation was even tried at this point, so these calls run without any trail
    // controller. Reaching the last line is part of what is tested.
    component->ShowTrail(true, Colors::White);
    component->ClearTrail();
    EXPECT_TRUE(log.Contains("Templates/RouteController"));
}

}  // namespace
}  // namespace kelv
