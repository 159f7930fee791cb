#pragma once
// Automatic ball events: the steps of an Automatic ball's play (rest, fly, be caught, ride along,
// be released), built once per play from the catches of the playbook. A ball's position at a play
// time interpolates between its events. Positions are in the play's 2D space with z as height in
// 2D units.

#include "platform/math/Math.h"
#include "play/EntityBase.h"
#include "play/EntityWaypoint.h"

#include <optional>

namespace kelv {

class EntityTarget;

class EntityEvent {
public:
    enum class EventTypeEnum {
        NoEvent = 0,
        AttachToEntity = 1,
        BeAtLocation = 2,
        GoToEntity = 3,
        GoToLocation = 4,
        UnknownEvent = 5
    };
    // How the ball travels to this event.
    enum class EventHowEnum { NoHow = 0, Arc = 1, DirectPath = 2, Ground = 3 };
    // Where the ball sits relative to the event's entity.
    enum class EventWhereEnum { NoWhere = 0, AtAttachPoint = 1, AtCustomOffset = 2, AtEntityLocation = 3 };

    EntityEvent() = default;
    // `extraData` is carried by no field: nothing reads it.
    EntityEvent(EventTypeEnum type, EventHowEnum how, EventWhereEnum where, const Vector3& whereOffset,
                float deltaTimeInSeconds, EntityBase* entity, float extraData, const Vector3& location);

    Vector3 GetLocation() const { return mLocation; }
    void GetLocation(Vector3& location) const { location = mLocation; }
    float GetRotationInDegrees() const { return mRotationInDegrees; }
    float GetDeltaTimeInSeconds() const { return mDeltaTimeInSeconds; }
    EntityBase* GetEntity() const { return mEntity; }
    EventTypeEnum GetEventType() const { return mType; }

    // mWhereOffset for AtAttachPoint and AtCustomOffset, else zero.
    void GetAttachOffset(Vector3& offset) const;
    // As GetAttachOffset, but a player caught at its attach point gives the player's live ball
    // attach offset (the model it shows now).
    void GetDynamicAttachOffset(Vector3& offset) const;
    // Where the ball is with the event's entity: with a player, at its live position turned by its
    // live heading; with another entity, at the event's location plus its offset.
    void GetLocationFromEntity(Vector3& position, float& headingInDegrees) const;
    // The ball at `fraction` (clamped to 0..1) of the way from `last` (the previous event) to this one.
    void InterpretLocation(const EntityEvent* last, float fraction, Vector3& position,
                           float& headingInDegrees) const;
    void CalculateDirectPathAtTime(const EntityEvent* last, float fraction, Vector3& location) const;
    // A ballistic flight under 9.8 / P that leaves `last`'s point and lands exactly on this one's.
    void CalculateTrajectoryAtTime(const EntityEvent* last, float fraction, Vector3& location) const;

    // Arc, Direct, Ground give Arc, DirectPath, Ground; anything else Ground.
    static EventHowEnum GetHowFromBallTrajectoryType(EntityWaypoint::BallTrajectoryTypeEnum type);
    // AtAttachPoint, AtCustomOffset, AtLocation give AtAttachPoint, AtCustomOffset, AtEntityLocation;
    // anything else AtEntityLocation.
    static EventWhereEnum GetWhereFromBallAttachType(EntityWaypoint::BallAttachTypeEnum type);

    EntityBase* mEntity = nullptr;  // a player or a target (owned by the play), or none
    EventTypeEnum mType = EventTypeEnum::NoEvent;
    EventHowEnum mHow = EventHowEnum::NoHow;
    EventWhereEnum mWhere = EventWhereEnum::NoWhere;
    Vector3 mWhereOffset{0.f};        // 2D units; z is height
    float mDeltaTimeInSeconds = 0.f;  // from the previous event of the ball
    float mRotationInDegrees = 0.f;
    Vector3 mLocation{0.f};
};

// One catch while a ball's events are built.
class EntityEventState {
public:
    float mAbsoluteTimeInSeconds = 0.f;
    EntityBase* mEntity = nullptr;            // the catching player or target
    EntityTarget* mTarget = nullptr;          // the target, or none
    std::optional<EntityWaypoint> mWaypoint;  // a copy of the catching waypoint, or none

    // Ascending time; a missing other sorts after.
    int CompareTo(const EntityEventState* other) const;
    // The target's flight time when the state has a target, else the waypoint's, else 0.
    static float GetBallFlightTimeInSeconds(const EntityEventState* state);
};

}  // namespace kelv
