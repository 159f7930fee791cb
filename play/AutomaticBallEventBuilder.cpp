/*
 * Rebuilds the event list of every automatic ball in a play from the players' waypoints and the
 * targets that catch it. `GatherCatches` collects the catches in time order, and `BuildBallEvents`
 * turns each into a hold by the previous owner, a flight and an attachment. An event stores a
 * duration, not a start time, so the durations must add up to the catch times and the order of the
 * `AddEvent` calls matters.
 */
#include "play/AutomaticBallEventBuilder.h"

#include "core/VMath.h"
#include "core/VString.h"
#include "play/VisualizationConversion.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelv {

namespace {

using Type = EntityEvent::EventTypeEnum;
using How = EntityEvent::EventHowEnum;
using Where = EntityEvent::EventWhereEnum;

// The route gives headings in degrees, while the rotation takes radians.
constexpr float kDegToRad = 0.01745329f;
// Every catch holds the ball this long before it rides with the catcher, so every later event of
// the ball comes this much later.
constexpr float kCatchWindowInSeconds = 0.001f;

struct CatchOffset {
    Vector3 mUnrotated{0.f};  // as the catch event keeps it
    Vector3 mRotated{0.f};    // turned by the catcher's heading, as flights and releases use it
};

// The catch offset of a waypoint for the model and heading that the player's route gives at time t.
CatchOffset WaypointCatchOffset(const EntityWaypoint& waypoint, const EntityPlayer& player, float t,
                                const ModelDescriptionLookup& lookup) {
    CatchOffset offset;
    switch (waypoint.mBallAttachType) {
        case EntityWaypoint::BallAttachTypeEnum::AtCustomOffset:
            // Only a height is given here, so the heading plays no part and both offsets are the
            // same.
            offset.mUnrotated =
                Vector3(0.f, 0.f,
                        waypoint.mBallAttachHeight / VisualizationConversion::mPlayerLocalSpace2DTo3DFactor);
            offset.mRotated = offset.mUnrotated;
            break;
        case EntityWaypoint::BallAttachTypeEnum::AtAttachPoint: {
            Vector3 position, cameraOffset;
            float heading = 0.f;
            std::string modelName, sequenceName;
            bool inSequence = false;
            if (const EntityRoute* route = player.GetRoute()) {
                route->GetPositionAndModelAtTime(t, position, heading, modelName, sequenceName, inSequence,
                                                 cameraOffset);
            }
            // A route without a model name, or no route at all, falls back to the player's own
            // model. If the lookup is empty or does not know the model, both offsets stay zero.
            if (VString::IsBlank(modelName)) modelName = player.m3DModelName;
            const ModelOfEntity* description = lookup ? lookup(modelName) : nullptr;
            if (description) {
                offset.mUnrotated =
                    VMath::ComponentDivision(description->mBallAttachOffset,
                                             VisualizationConversion::mFieldGlobalSpace2DTo3DGroundVector);
                offset.mRotated = VMath::RotateAroundYAxis(heading * kDegToRad, offset.mUnrotated);
            }
            break;
        }
        default:
            break;
    }
    return offset;
}

Vector3 TargetOffset(const EntityTarget& target) {
    return {0.f, 0.f, target.mBallAttachHeight / VisualizationConversion::mPlayerLocalSpace2DTo3DFactor};
}

// Puts a field position on the ground, with zero height.
Vector3 At(const Vector2& p) { return {p.x, p.y, 0.f}; }

// Every catch of the ball, in time order (ties in the order found: players, then targets).
std::vector<EntityEventState> GatherCatches(EntityPlay& play, const std::string& ballName) {
    std::vector<EntityEventState> states;
    for (auto& team : play.mTeams) {
        for (auto& player : team->mPlayers) {
            const EntityRoute* route = player->GetRoute();
            if (!route || !route->HasAutomaticBallAction(ballName)) continue;
            std::vector<const EntityWaypoint*> waypoints;
            route->GetWaypointsWithAutomaticBallAction(ballName, waypoints);
            for (const EntityWaypoint* waypoint : waypoints) {
                EntityEventState state;
                // The state describes its catcher in one of two ways: a player's catch fills
                // `mWaypoint`, a target's fills `mTarget`. `BuildBallEvents` tests these to choose
                // where the ball goes and how it is held.
                state.mAbsoluteTimeInSeconds = route->GetTimeAtWaypoint(waypoint);
                state.mEntity = player.get();
                state.mWaypoint.emplace(*waypoint);
                states.push_back(std::move(state));
            }
        }
    }
    for (auto& target : play.mTargets) {
        if (!target->HasAutomaticBallAction(ballName)) continue;
        EntityEventState state;
        state.mAbsoluteTimeInSeconds = target->mTimeInSeconds;
        state.mEntity = target.get();
        state.mTarget = target.get();
        states.push_back(std::move(state));
    }
    // Stable, so that catches at one time keep the order found. Times are finite for any document,
    // but sums of huge ones can overflow into NaN: those sort last, keeping the order strict.
    std::stable_sort(states.begin(), states.end(), [](const EntityEventState& a, const EntityEventState& b) {
        // A NaN comes after any number and is equal to another NaN: (2, NaN) gives true, while
        // (NaN, 2) and (NaN, NaN) give false. A plain `<` would make NaN equal to everything,
        // which breaks the ordering that the sort requires.
        bool aNaN = std::isnan(a.mAbsoluteTimeInSeconds), bNaN = std::isnan(b.mAbsoluteTimeInSeconds);
        if (aNaN || bNaN) return !aNaN && bNaN;
        return a.mAbsoluteTimeInSeconds < b.mAbsoluteTimeInSeconds;
    });
    return states;
}

void BuildBallEvents(EntityBall& ball, EntityPlay& play, const ModelDescriptionLookup& lookup) {
    // Cleared before the check for catches, so a ball that nobody catches any more ends up with no
    // events instead of its old ones, and running this again does not add duplicates.
    ball.ClearEvents();
    std::vector<EntityEventState> states = GatherCatches(play, ball.mName);
    if (states.empty()) return;

    const Vector3 start = At(ball.m2DTruePosition);
    // A zero-length event that pins the ball to its own position before anything else happens.
    ball.AddEvent(EntityEvent(Type::BeAtLocation, How::NoHow, Where::AtEntityLocation, Vector3(0.f), 0.f,
                              nullptr, 0.f, start));

    const float firstFlight = EntityEventState::GetBallFlightTimeInSeconds(&states[0]);
    const float firstTime = states[0].mAbsoluteTimeInSeconds;
    // The ball waits at its start until the first throw. A first catch at 3 s with a flight of 1 s
    // gives a wait of 2 s. When the flight takes as long as the catch time or longer, there is no
    // wait and the flight begins at 0.
    if (!VMath::IsEpsilon(firstFlight - firstTime) && firstFlight < firstTime) {
        ball.AddEvent(EntityEvent(Type::BeAtLocation, How::NoHow, Where::NoWhere, Vector3(0.f),
                                  firstTime - firstFlight, nullptr, 0.f, start));
    }

    for (size_t i = 0; i < states.size(); ++i) {
        const EntityEventState& state = states[i];
        const float previousTime = i > 0 ? states[i - 1].mAbsoluteTimeInSeconds : 0.f;
        // A flight cannot start before the previous catch. With catches at 3 s and 5 s, a computed
        // flight of 3 s is cut to 2 s, so the throw happens at 3 s and the hold before it lasts 0
        // s.
        const float flight = std::min(EntityEventState::GetBallFlightTimeInSeconds(&state),
                                      state.mAbsoluteTimeInSeconds - previousTime);
        const float throwTime = state.mAbsoluteTimeInSeconds - flight;

        if (i > 0) {
            // Release by the previous holder, where it stands when the ball leaves.
            const EntityEventState& previous = states[i - 1];
            Vector3 location(0.f), offset(0.f);
            Where where = Where::AtCustomOffset;
            if (previous.mTarget) {
                location = At(previous.mTarget->m2DVisualPosition);
                offset = TargetOffset(*previous.mTarget);
            } else if (previous.mEntity && previous.mEntity->GetEntityKind() == EntityKind::Player &&
                       previous.mWaypoint) {
                // The cast relies on the entity kind checked in the condition above.
                const auto& holder = *static_cast<const EntityPlayer*>(previous.mEntity);
                where = EntityEvent::GetWhereFromBallAttachType(previous.mWaypoint->mBallAttachType);
                if (const EntityRoute* route = holder.GetRoute()) {
                    float heading = 0.f;
                    // The holder may have run on since the catch, so its position is taken from
                    // the route at the throw, not from the waypoint.
                    route->GetPositionAtTime(throwTime, location, heading);
                    // Rotated, as for the flight: the ball leaves from the side of the holder it sits on.
                    offset = WaypointCatchOffset(*previous.mWaypoint, holder, throwTime, lookup).mRotated;
                }
            }
            // The hold fills what the flight leaves of the gap: catches at 3 s and 5 s with a
            // flight of 0.5 s give 1.5 s.
            ball.AddEvent(EntityEvent(Type::BeAtLocation, How::NoHow, where, offset,
                                      (state.mAbsoluteTimeInSeconds - previousTime) - flight,
                                      previous.mEntity, 0.f, location));
        }

        Vector3 location(0.f);
        How how = How::Ground;
        Where where = Where::AtCustomOffset;
        CatchOffset offset;
        // A target stands still and supplies its own position, trajectory and height; a player
        // supplies them through the waypoint.
        if (state.mTarget) {
            location = At(state.mTarget->m2DVisualPosition);
            how = EntityEvent::GetHowFromBallTrajectoryType(state.mTarget->mBallTrajectoryType);
            offset.mUnrotated = offset.mRotated = TargetOffset(*state.mTarget);
        } else if (state.mEntity && state.mEntity->GetEntityKind() == EntityKind::Player && state.mWaypoint) {
            const auto& catcher = *static_cast<const EntityPlayer*>(state.mEntity);
            location = At(state.mWaypoint->m2DTruePosition);
            how = EntityEvent::GetHowFromBallTrajectoryType(state.mWaypoint->mBallTrajectoryType);
            where = EntityEvent::GetWhereFromBallAttachType(state.mWaypoint->mBallAttachType);
            offset = WaypointCatchOffset(*state.mWaypoint, catcher, throwTime, lookup);
        }
        ball.AddEvent(
            EntityEvent(Type::GoToEntity, how, where, offset.mRotated, flight, state.mEntity, 0.f, location));
        // The catch window is not taken out of the next hold, so the delays add up: after three
        // catches the ball runs 0.003 s behind the catch times.
        ball.AddEvent(EntityEvent(Type::AttachToEntity, How::NoHow, where, offset.mUnrotated,
                                  kCatchWindowInSeconds, state.mEntity, 0.f, location));
    }
}

}  // namespace

// Only balls set to Automatic are rebuilt; the events of other balls are left as they are. A null
// play does nothing.
void AutomaticBallEventBuilder::PreProcessBallAnimations(EntityPlay* play,
                                                         const ModelDescriptionLookup& lookup) {
    if (!play) return;
    for (auto& ball : play->mBalls) {
        if (ball->mAnimationType == EntityBall::AnimationTypeEnum::Automatic)
            BuildBallEvents(*ball, *play, lookup);
    }
}

}  // namespace kelv
