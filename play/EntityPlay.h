#pragma once
// One play of a playbook as working entities: teams of players, balls, props, targets, the field
// box, routes and camera shots. The play owns every entity; the links between them (a player's
// route, a route's entity, a target's play, a ball event's entity) are plain pointers into the
// play and stay valid for the play's life.

#include "play/EntityBall.h"
#include "play/EntityBase.h"
#include "play/EntityBox.h"
#include "play/EntityCameraShot.h"
#include "play/EntityProp.h"
#include "play/EntityRoute.h"
#include "play/EntityTarget.h"
#include "play/EntityTeam.h"
#include "play/XMLPlaybookContainer.h"

#include <memory>
#include <string>
#include <vector>

namespace kelv {

class EntityPlay : public EntityBase {
public:
    // A play with more players, balls, routes, props, targets, camera shots or teams than this is
    // refused when read: route assignment weighs every route against every entity.
    static constexpr size_t kMaxEntitiesPerKind = 1000;

    EntityPlay() : EntityBase(EntityKind::Play) {}
    EntityPlay(const EntityPlay&) = delete;
    EntityPlay& operator=(const EntityPlay&) = delete;

    // Scales, name and visibility, then balls, camera shots, the field box, props, routes, targets
    // and teams, each in document order. Route assignment does not run here. None for no record,
    // and for a play with an entity that cannot be read (a vector or colour it needs is missing)
    // or with too many entities; `error` then says what.
    static std::unique_ptr<EntityPlay> CreateFromXML(const XMLEntityPlay* record,
                                                     std::string* error = nullptr);

    // Append; a missing entity is ignored.
    void AddBall(std::unique_ptr<EntityBall> ball);
    void AddCameraShot(std::unique_ptr<EntityCameraShot> shot);
    void AddProp(std::unique_ptr<EntityProp> prop);
    void AddRoute(std::unique_ptr<EntityRoute> route);
    void AddTarget(std::unique_ptr<EntityTarget> target);
    void AddTeam(std::unique_ptr<EntityTeam> team);

    // Gives each route to the player, or Waypoint ball, standing within 0.016 of its first waypoint,
    // nearest first (ties in creation order: routes in order, each route's players, then balls). A
    // candidate whose route is already taken is passed over. Runs once until cleared.
    void AssignRoutes();
    // Every player's and ball's route becomes none and the play is marked as not assigned (routes
    // keep their entity until the next assignment).
    void ClearRouteAssignments();

    // Re-runs route assignment, then the longest of the routed players' and balls' route durations
    // and the targets' times.
    float GetDurationInSeconds();

    Vector2 m2DBallScale{0.f};
    Vector2 m2DPlayScale{0.f};
    Vector2 m2DPlayerScale{0.f};
    Vector2 m2DPropScale{0.f};
    Vector2 m2DTargetScale{0.f};
    std::vector<std::unique_ptr<EntityBall>> mBalls;
    std::vector<std::unique_ptr<EntityCameraShot>> mCameraShots;
    std::vector<std::unique_ptr<EntityTeam>> mTeams;
    std::unique_ptr<EntityBox> mField;
    std::string mName;
    std::vector<std::unique_ptr<EntityProp>> mProps;
    std::vector<std::unique_ptr<EntityRoute>> mRoutes;
    std::vector<std::unique_ptr<EntityTarget>> mTargets;
    bool mVisible = true;
    bool mRoutesAreAssigned = false;
};

}  // namespace kelv
