/*
 * Draws a route as a line through its waypoints, using a LineRenderer found on the wired scene
 * object. BuildSceneObjectConnections must succeed first, because the drawing methods return
 * without effect while the line reference is empty. The rendering mode then picks the path:
 * Complete builds the line once from the waypoints, while Partial asks the route for the waypoints
 * around the current play time at each UpdateRouteDisplay call. Both paths turn 2D play
 * coordinates into world positions before handing them to the line.
 */
#include "play/EntityRouteComponent.h"

#include "core/ApplicationConstants.h"
#include "core/TransformUtil.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"
#include "play/EntityBall.h"
#include "play/EntityRoute.h"

#include <algorithm>

namespace kelv {

using AC = ApplicationConstants;

// Constructor and destructor are defined here, where EntityRoute is a complete type; the header
// only forward declares it, and the unique_ptr member needs the full type to delete it.
EntityRouteComponent::EntityRouteComponent() = default;
EntityRouteComponent::~EntityRouteComponent() = default;

// Takes ownership and points mEntityRoute at the new route at once. A route adopted earlier is
// destroyed by the assignment, so pointers to it must not be kept.
void EntityRouteComponent::AdoptRoute(std::unique_ptr<EntityRoute> route) {
    mOwnedRoute = std::move(route);
    mEntityRoute = mOwnedRoute.get();
}

void EntityRouteComponent::Awake() { BuildSceneObjectConnections(); }

void EntityRouteComponent::Start() {
    // Second chance for when Awake found no scene object or line; connections already made are
    // left as they are.
    if (!mSceneObjectConnectionsBuilt) BuildSceneObjectConnections();
}

// Gives up this component's share of the material; SetRouteColor does nothing from then on.
void EntityRouteComponent::OnDestroy() { mRouteMaterial.reset(); }

// Returns false, with the built flag unchanged, when the scene object or its LineRenderer is
// missing, so the call can be repeated later.
bool EntityRouteComponent::BuildSceneObjectConnections() {
    SceneObject* object = mRouteSceneObject.Get();
    if (!object) return false;
    auto* lines = object->GetComponent<LineRenderer>();
    if (!lines) return false;
    mRouteLines = lines->GetRef<LineRenderer>();
    mRouteMaterial = lines->GetMaterial();
    mSceneObjectConnectionsBuilt = true;
    // The points handed to the line are already world positions, so the object's own transform
    // must not be applied to them again.
    lines->SetUseWorldSpace(true);
    // A route is an open path: its last waypoint must not be joined back to its first.
    lines->SetLoop(false);
    lines->SetStartWidth(0.1f);
    lines->SetEndWidth(0.1f);
    return true;
}

std::vector<Vector3> EntityRouteComponent::BuildWaypointThreeDRoute() const {
    std::vector<Vector3> points;
    if (!mEntityRoute) return points;
    points.reserve(mEntityRoute->mWaypoints.size());
    for (const auto& waypoint : mEntityRoute->mWaypoints) {
        points.push_back(WorldPositionOf(waypoint->m2DVisualPosition, 0.f));
    }
    return points;
}

void EntityRouteComponent::BuildThreeDRoute() {
    LineRenderer* lines = mRouteLines.Get();
    if (!lines) return;
    std::vector<Vector3> points;
    const EntityBase* routed = mEntityRoute ? mEntityRoute->GetRoutedEntity() : nullptr;
    // The kind is tested before the static_cast, which is valid only for an EntityBall. A ball
    // with automatic animation gets no waypoint line, so its point list stays empty.
    const bool automaticBall =
        routed && routed->GetEntityKind() == EntityKind::Ball &&
        static_cast<const EntityBall*>(routed)->mAnimationType == EntityBall::AnimationTypeEnum::Automatic;
    if (!automaticBall) points = BuildWaypointThreeDRoute();
    lines->SetPositions(points);
    // A line needs two points: an empty list or a route with a single waypoint switches the
    // renderer off, two or more switch it on.
    lines->SetEnabled(points.size() > 1);
}

// Rebuilds the line at once, since UpdateRouteDisplay leaves it alone in this mode.
void EntityRouteComponent::SetRouteModeComplete() {
    mThreeDRenderingMode = ThreeDRenderingModeEnum::Complete;
    BuildThreeDRoute();
}

// Only stores the window; the line changes at the next UpdateRouteDisplay. Counts are held to 0 to
// 100, so behind -3 becomes 0 and ahead 250 becomes 100.
void EntityRouteComponent::SetRouteModePartial(int behind, int ahead) {
    mThreeDRenderingMode = ThreeDRenderingModeEnum::Partial;
    mRouteModePartialNumWaypointsBehind = std::clamp(behind, 0, 100);
    mRouteModePartialNumWaypointsAhead = std::clamp(ahead, 0, 100);
}

void EntityRouteComponent::SetRouteModeLength(float behind, float ahead) {
    mThreeDRenderingMode = ThreeDRenderingModeEnum::Length;
    // Both distances are held to 0.01 to 10: 0 becomes 0.01 and 25 becomes 10.
    mRouteModeLengthDistanceBehind = Clamp(behind, 0.01f, 10.f);
    mRouteModeLengthDistanceAhead = Clamp(ahead, 0.01f, 10.f);
}

void EntityRouteComponent::SetRouteModeTimed(float behind, float ahead) {
    mThreeDRenderingMode = ThreeDRenderingModeEnum::Timed;
    mRouteModeTimedInSecondsBehind = Clamp(behind, 0.01f, 100.f);
    mRouteModeTimedInSecondsAhead = Clamp(ahead, 0.01f, 100.f);
}

// Replaces the line's points with the given 2D positions, of which only x and y are used. Null
// stands for no positions and empties the line.
void EntityRouteComponent::UpdatePartialRoute(const std::vector<Vector3>* positions) {
    LineRenderer* lines = mRouteLines.Get();
    if (!lines) return;
    std::vector<Vector3> points;
    if (positions) {
        points.reserve(positions->size());
        for (const Vector3& p : *positions) points.push_back(WorldPositionOf(Vector2(p.x, p.y), 0.f));
    }
    lines->SetPositions(points);
}

void EntityRouteComponent::UpdateRouteDisplay(float t) {
    switch (mThreeDRenderingMode) {
        case ThreeDRenderingModeEnum::Partial: {
            if (!mEntityRoute) {
                UpdatePartialRoute(nullptr);
                return;
            }
            const auto positions = mEntityRoute->GetWaypointPositionsAtTime(
                t, mRouteModePartialNumWaypointsBehind, mRouteModePartialNumWaypointsAhead);
            UpdatePartialRoute(&positions);
            return;
        }
        case ThreeDRenderingModeEnum::Length:
        case ThreeDRenderingModeEnum::Timed:
            UpdatePartialRoute(nullptr);
            return;
        case ThreeDRenderingModeEnum::Complete:
            // The complete line does not depend on play time, so there is nothing to refresh.
            return;
    }
}

void EntityRouteComponent::SetRouteWidth(float width) {
    // The line keeps the width it was connected with; the clamped value is only kept.
    mRouteWidth = Clamp(width, AC::RouteWidthMinimum, AC::RouteWidthMaximum);
}

void EntityRouteComponent::SetRouteHeightOffset(float heightOffset) {
    if (SceneObject* object = mRouteSceneObject.Get()) {
        TransformUtil::SetLocalY(&object->GetTransform(), Clamp(heightOffset, AC::RouteHeightOffsetMinimum,
                                                                AC::RouteHeightOffsetMaximum));
    }
}

void EntityRouteComponent::SetRouteColor(const Color& color) {
    // The material is null until the connections are built and again after OnDestroy; a colour set
    // then is dropped, not remembered.
    if (!mRouteMaterial) return;
    // The same colour goes to emission and to the base colour, and the keyword turns emission on
    // in the shader.
    mRouteMaterial->EnableKeyword("_EMISSION");
    mRouteMaterial->SetColor(MaterialProperty::EmissionColor, color);
    mRouteMaterial->SetColor(color);
}

void EntityRouteComponent::ShowRoute(bool show) {
    if (SceneObject* object = mRouteSceneObject.Get()) object->SetActive(show);
}

}  // namespace kelv
