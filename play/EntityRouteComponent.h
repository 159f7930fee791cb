/*
 * Holds one entity's route together with the line that shows it and the settings that decide how
 * much of it is drawn. The route is either borrowed through SetRoute or owned through AdoptRoute,
 * and drawing reads it through the same pointer in both cases. A SetRouteMode call selects the
 * mode and stores its limits, after which UpdateRouteDisplay is given the current play time to
 * refresh the line.
 */
#pragma once
// The route line under a ball or player: its waypoints drawn on the ground.

#include "play/EntityBaseComponent.h"

#include <memory>
#include <vector>

namespace kelv {

class EntityRoute;
class LineRenderer;
class Material;

class EntityRouteComponent : public EntityBaseComponent {
public:
    enum class ThreeDRenderingModeEnum { Complete = 0, Partial = 1, Length = 2, Timed = 3 };

    EntityRouteComponent();
    ~EntityRouteComponent() override;

    EntityRoute* Route() const { return mEntityRoute; }
    // Borrows the route, which must outlive its use here. The line is not redrawn, and a route
    // adopted before stays owned.
    void SetRoute(EntityRoute* route) { mEntityRoute = route; }
    // Keeps a route made for an entity that has none; the entity itself is left without one.
    void AdoptRoute(std::unique_ptr<EntityRoute> route);
    ThreeDRenderingModeEnum ThreeDRenderingMode() const { return mThreeDRenderingMode; }

    // Needs the connections; call it again after changing the route or its waypoints, as the line
    // holds converted points and not the route itself.
    void BuildThreeDRoute();
    void SetRouteModeComplete();
    void SetRouteModePartial(int numWaypointsBehind, int numWaypointsAhead);
    void SetRouteModeLength(float distanceBehind, float distanceAhead);
    void SetRouteModeTimed(float timeBehindInSeconds, float timeAheadInSeconds);
    void UpdateRouteDisplay(float currentTimeInSeconds);
    void SetRouteWidth(float width);
    void SetRouteHeightOffset(float heightOffset);
    void SetRouteColor(const Color& color);
    void ShowRoute(bool show);

    // Finds the line and its material through mRouteSceneObject, which must be wired beforehand.
    bool BuildSceneObjectConnections();
    // Null until the connections are built.
    LineRenderer* GetLineRenderer() const { return mRouteLines.Get(); }
    const std::shared_ptr<Material>& GetRouteMaterial() const { return mRouteMaterial; }
    int PartialNumWaypointsBehind() const { return mRouteModePartialNumWaypointsBehind; }
    int PartialNumWaypointsAhead() const { return mRouteModePartialNumWaypointsAhead; }
    float LengthDistanceBehind() const { return mRouteModeLengthDistanceBehind; }
    float LengthDistanceAhead() const { return mRouteModeLengthDistanceAhead; }
    float TimedBehind() const { return mRouteModeTimedInSecondsBehind; }
    float TimedAhead() const { return mRouteModeTimedInSecondsAhead; }
    float RouteWidth() const { return mRouteWidth; }

    // Wired by the template.
    Ref<SceneObject> mRouteSceneObject;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    std::vector<Vector3> BuildWaypointThreeDRoute() const;
    void UpdatePartialRoute(const std::vector<Vector3>* positions);

    // The route in use: borrowed, or the one held by mOwnedRoute.
    EntityRoute* mEntityRoute = nullptr;
    // Only keeps an adopted route alive; code that draws reads mEntityRoute.
    std::unique_ptr<EntityRoute> mOwnedRoute;
    std::shared_ptr<Material> mRouteMaterial;
    Ref<LineRenderer> mRouteLines;
    // Set only once both scene object and line were found; Start reads it to decide whether to try
    // again.
    bool mSceneObjectConnectionsBuilt = false;
    ThreeDRenderingModeEnum mThreeDRenderingMode = ThreeDRenderingModeEnum::Complete;
    int mRouteModePartialNumWaypointsBehind = 0;
    int mRouteModePartialNumWaypointsAhead = 0;
    // The zero defaults of these four limits lie below the setters' minimum of 0.01, so they last
    // only until the matching mode is first set.
    float mRouteModeLengthDistanceBehind = 0.f;
    float mRouteModeLengthDistanceAhead = 0.f;
    float mRouteModeTimedInSecondsBehind = 0.f;
    float mRouteModeTimedInSecondsAhead = 0.f;
    float mRouteWidth = 0.1f;
};

}  // namespace kelv
