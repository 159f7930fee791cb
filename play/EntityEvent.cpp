/*
 * Works out where a ball is between two consecutive events of its play. InterpretLocation is the
 * entry: it clamps the fraction, settles the cases where the ball is held or waiting, and
 * otherwise moves it from the previous event to this one on the ground, straight or along an arc.
 * A ball held by a player takes its place from the player's live state, so that state has to be up
 * to date before the ball is placed. The last part maps waypoint settings to event settings and
 * orders catches by time.
 */
#include "play/EntityEvent.h"

#include "core/VMath.h"
#include "play/EntityPlayer.h"
#include "play/EntityTarget.h"
#include "play/VisualizationConversion.h"

namespace kelv {

namespace {

constexpr float kDegToRad = 0.01745329f;
constexpr float kGravity = 9.8f;

// The kind check is what makes the cast valid, as an event's entity can also be a target; null
// gives null.
const EntityPlayer* AsPlayer(const EntityBase* entity) {
    return entity && entity->GetEntityKind() == EntityKind::Player ? static_cast<const EntityPlayer*>(entity)
                                                                   : nullptr;
}

}  // namespace

EntityEvent::EntityEvent(EventTypeEnum type, EventHowEnum how, EventWhereEnum where,
                         const Vector3& whereOffset, float deltaTimeInSeconds, EntityBase* entity,
                         float /*extraData*/, const Vector3& location)
    : mEntity(entity),
      mType(type),
      mHow(how),
      mWhere(where),
      mWhereOffset(whereOffset),
      mDeltaTimeInSeconds(deltaTimeInSeconds),
      mLocation(location) {}

void EntityEvent::GetAttachOffset(Vector3& offset) const {
    offset = (mWhere == EventWhereEnum::AtAttachPoint || mWhere == EventWhereEnum::AtCustomOffset)
                 ? mWhereOffset
                 : Vector3(0.f);
}

void EntityEvent::GetDynamicAttachOffset(Vector3& offset) const {
    if (mWhere == EventWhereEnum::AtCustomOffset) {
        offset = mWhereOffset;
    } else if (mWhere == EventWhereEnum::AtAttachPoint) {
        const EntityPlayer* player = AsPlayer(mEntity);
        offset = player ? player->mLiveBallAttachOffset : mWhereOffset;
    } else {
        offset = Vector3(0.f);
    }
}

void EntityEvent::GetLocationFromEntity(Vector3& position, float& headingInDegrees) const {
    if (!mEntity) {
        position = mLocation;
        headingInDegrees = mRotationInDegrees;
        return;
    }
    if (const EntityPlayer* player = AsPlayer(mEntity)) {
        Vector3 offset;
        GetDynamicAttachOffset(offset);
        // The ground position comes from the player and the height only from the turned offset,
        // since z starts at 0. mLocation plays no part, so the ball moves with the player between
        // events.
        position = Vector3(player->mLivePosition.x, player->mLivePosition.y, 0.f) +
                   VMath::RotateAroundYAxis(player->mLiveAngleInDegrees * kDegToRad, offset);
        headingInDegrees = player->mLiveAngleInDegrees;
        return;
    }
    Vector3 offset;
    GetAttachOffset(offset);
    position = mLocation + offset;
    headingInDegrees = mRotationInDegrees;
}

void EntityEvent::InterpretLocation(const EntityEvent* last, float fraction, Vector3& position,
                                    float& headingInDegrees) const {
    // A time past this event gives the event's own place: 1.3 becomes 1 and takes the branch
    // below, as does a ball with no previous event.
    float s = fraction < 0.f ? 0.f : (fraction > 1.f ? 1.f : fraction);
    if (!last || s == 1.f) {
        if (mType == EventTypeEnum::AttachToEntity && mEntity) {
            GetLocationFromEntity(position, headingInDegrees);
        } else {
            position = mLocation + mWhereOffset;
            headingInDegrees = mRotationInDegrees;
        }
        return;
    }
    // Tested before the means of travel, so a release with an Arc or Ground setting does not start
    // moving the ball while the holder still has it.
    if (last->mType == EventTypeEnum::AttachToEntity) {
        // The ball stays with its holder until the next event's time is reached.
        last->GetLocationFromEntity(position, headingInDegrees);
        return;
    }
    // Passing no previous event makes the inner call return the end point of last at once, so it
    // goes no deeper than one level.
    if (mType == EventTypeEnum::AttachToEntity && last->mType == EventTypeEnum::GoToEntity) {
        // The short catch window after a flight: the ball stays where the flight ended instead of
        // dropping to the ground until the catcher holds it.
        last->InterpretLocation(nullptr, 1.f, position, headingInDegrees);
        return;
    }
    headingInDegrees = last->mRotationInDegrees + s * (mRotationInDegrees - last->mRotationInDegrees);
    switch (mHow) {
        case EventHowEnum::DirectPath:
            CalculateDirectPathAtTime(last, s, position);
            break;
        case EventHowEnum::Arc:
            CalculateTrajectoryAtTime(last, s, position);
            break;
        case EventHowEnum::Ground:
        case EventHowEnum::NoHow:
            // Ground travel leaves the attach offsets out and forces the height to 0. From (0, 0)
            // to (8, 4) at s = 0.25 the ball is at (2, 1).
            position = last->mLocation + s * (mLocation - last->mLocation);
            position.z = 0.f;
            break;
    }
}

void EntityEvent::CalculateDirectPathAtTime(const EntityEvent* last, float fraction,
                                            Vector3& location) const {
    // InterpretLocation only passes fractions from 0 up to but not including 1, so these range
    // checks matter to direct callers.
    if (!last || fraction > 1.f) {
        location = mLocation;
        return;
    }
    if (fraction < 0.f) {
        location = last->mLocation;
        return;
    }
    Vector3 lastOffset, offset;
    last->GetAttachOffset(lastOffset);
    GetAttachOffset(offset);
    Vector3 a = last->mLocation + lastOffset;
    Vector3 b = mLocation + offset;
    location = a + fraction * (b - a);
}

void EntityEvent::CalculateTrajectoryAtTime(const EntityEvent* last, float fraction,
                                            Vector3& location) const {
    if (!last || fraction > 1.f) {
        location = mLocation;
        return;
    }
    if (fraction < 0.f) {
        location = last->mLocation;
        return;
    }
    Vector3 lastOffset, offset;
    last->GetAttachOffset(lastOffset);
    GetAttachOffset(offset);
    Vector3 a = last->mLocation + lastOffset;
    Vector3 b = mLocation + offset;
    const float T = mDeltaTimeInSeconds;
    // Written as a negated test so that NaN, as well as zero and negative durations, takes the
    // straight line instead of reaching the division by T.
    if (!(T > 0.f)) {
        // A flight of no duration has no velocity to solve for.
        location = a + fraction * (b - a);
        return;
    }
    // Positions are in 2D units, so gravity is divided by the 2D to 3D factor to match them.
    Vector3 g(0.f, 0.f, -kGravity / VisualizationConversion::mPlayerLocalSpace2DTo3DFactor);
    float u = fraction * T;
    // Solves b = a + vT + gT²/2 for the starting velocity, so the path meets b at u = T. With a
    // and b level, T = 2 and a downward pull of G, v.z is G and the ball is G/2 up at the midpoint
    // u = 1.
    Vector3 v = (b - a - 0.5f * g * T * T) / T;
    location = a + v * u + 0.5f * g * u * u;
}

EntityEvent::EventHowEnum EntityEvent::GetHowFromBallTrajectoryType(
    EntityWaypoint::BallTrajectoryTypeEnum type) {
    switch (type) {
        case EntityWaypoint::BallTrajectoryTypeEnum::Arc:
            return EventHowEnum::Arc;
        case EntityWaypoint::BallTrajectoryTypeEnum::Direct:
            return EventHowEnum::DirectPath;
        default:
            return EventHowEnum::Ground;
    }
}

EntityEvent::EventWhereEnum EntityEvent::GetWhereFromBallAttachType(EntityWaypoint::BallAttachTypeEnum type) {
    switch (type) {
        case EntityWaypoint::BallAttachTypeEnum::AtAttachPoint:
            return EventWhereEnum::AtAttachPoint;
        case EntityWaypoint::BallAttachTypeEnum::AtCustomOffset:
            return EventWhereEnum::AtCustomOffset;
        default:
            return EventWhereEnum::AtEntityLocation;
    }
}

int EntityEventState::CompareTo(const EntityEventState* other) const {
    if (!other) return -1;
    if (mAbsoluteTimeInSeconds < other->mAbsoluteTimeInSeconds) return -1;
    if (mAbsoluteTimeInSeconds > other->mAbsoluteTimeInSeconds) return 1;
    return 0;
}

float EntityEventState::GetBallFlightTimeInSeconds(const EntityEventState* state) {
    if (!state) return 0.f;
    // A target wins even when its flight time is 0; the waypoint is not consulted then.
    if (state->mTarget) return state->mTarget->mBallFlightTimeInSeconds;
    if (state->mWaypoint) return state->mWaypoint->mBallFlightTimeInSeconds;
    return 0.f;
}

}  // namespace kelv
