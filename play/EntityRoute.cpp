/*
 * Holds a route's waypoints and answers where its entity is at a time, which way it faces and
 * which model it shows. ApplyFromXML fills the route from a record; the sampling and time methods
 * only read it, so they can be called in any order. Time-based routes add up the waypoints' delays
 * and travel times, whereas length-based ones turn time into a distance and compare it with the
 * cumulative route lengths. GetPositionAndModelAtTime first walks to the current segment, choosing
 * a model on the way, then works out model, position and heading from that result.
 * GetWaypointPositionsAtTime repeats the same walk to find the next waypoint.
 */
#include "play/EntityRoute.h"

#include "core/VString.h"
#include "play/EntityReading.h"
#include "play/ModelSequence.h"
#include "play/VisualizationConversion.h"
#include "play/XMLDataDefinitions.h"

#include <algorithm>
#include <cmath>

namespace kelv {

namespace {

constexpr float kSpeedPerRateFactor = 0.1f;  // 2D units per second at rate factor 1
// Stands in for a duration or arrival time where the rate factor allows no movement.
constexpr float kStationaryDurationInSeconds = 10.f;

// Held is the wait at a waypoint after reaching it, and only time-based routes produce it. AtEnd
// means the time lies past the last segment.
enum class Phase { BeforeStart, Moving, Held, AtEnd };

// Where a route's entity is at a time, and the model choice made while walking to it.
struct Walk {
    Phase mPhase = Phase::BeforeStart;
    size_t mSegment = 0;  // index of W, the waypoint the segment ends at
    float mFraction = 0.f;
    // Both pointers refer into the route's own waypoints and are good only while those are
    // unchanged. At most one of the two is set: choosing a named model clears the sequence and the
    // reverse.
    const std::string* mChosenModelName = nullptr;
    const EntityWaypoint* mSequenceWaypoint = nullptr;
};

// The frame of an n-frame sequence after `travelled` 2D units: the whole part of
// travelled x F / stride x n, its remainder by n (sign kept), clamped to 0..n-1. Worked in double
// so that a zero stride or a damaged length gives frame 0 instead of an undefined conversion.
size_t SequenceFrameIndex(float travelled, float stride, size_t n) {
    // Example with 8 frames: after 1.25 strides the product is 10, its remainder by 8 is 2, and
    // frame 2 is shown. Each full stride plays the sequence once.
    double x = static_cast<double>(travelled * VisualizationConversion::mFieldGlobalSpace2DTo3DFactor /
                                   stride * static_cast<float>(n));
    if (!std::isfinite(x)) return 0;
    double remainder = std::fmod(std::trunc(x), static_cast<double>(n));
    // A distance before the sequence's start leaves a negative remainder, which must not reach the
    // unsigned cast.
    if (remainder < 0.0) return 0;
    return std::min(static_cast<size_t>(remainder), n - 1);
}

}  // namespace

// ============================================================================================
// [SECTION] Decoders and construction
// ============================================================================================
EntityRoute::AnimationTimingTypeEnum EntityRoute::GetAnimationTimingTypeFromIndex(int32_t index) {
    // Any index other than the time-based one, including unknown values, means length-based.
    return index == RouteAnimationTypeTimeBasedIndex ? AnimationTimingTypeEnum::TimeBased
                                                     : AnimationTimingTypeEnum::LengthBased;
}

EntityRoute::EndcapStyleEnum EntityRoute::GetEndcapStyleFromIndex(int32_t index) {
    switch (index) {
        case 0:
            return EndcapStyleEnum::CrossHair;
        case 2:
            return EndcapStyleEnum::Arrowhead;
        case 3:
            return EndcapStyleEnum::Blocker;
        // Index 1 and unknown values draw no endcap.
        default:
            return EndcapStyleEnum::None;
    }
}

EntityRoute::LineWidthEnum EntityRoute::GetLineWidthFromIndex(int32_t index) {
    if (index == 3) return LineWidthEnum::Thick;
    if (index == 2) return LineWidthEnum::Medium;
    // Every index other than 2 and 3 gives a thin line.
    return LineWidthEnum::Thin;
}

std::unique_ptr<EntityRoute> EntityRoute::CreateFromXML(const XMLEntityRoute* record, std::string* error) {
    if (!record) return nullptr;
    auto route = std::make_unique<EntityRoute>();
    if (!route->ApplyFromXML(*record, error)) return nullptr;
    return route;
}

bool EntityRoute::ApplyFromXML(const XMLEntityRoute& r, std::string* error) {
    using D = XMLDataDefinitions;
    // Only the offset scale and the colour are required. A route without a waypoint list is
    // accepted and stays empty.
    if (!entityread::Require(error, "Route", r.mName,
                             {{r.m2DOffsetScale.has_value(), D::XMLEntityRouteTwoDOffsetScaleElementName},
                              {r.mColor.has_value(), D::XMLEntityRouteColorElementName}})) {
        return false;
    }
    // Waypoints are built in a local list, so one bad waypoint abandons the read before a member
    // has changed.
    std::vector<std::unique_ptr<EntityWaypoint>> waypoints;
    if (r.mWaypoints) {
        // Checked before the loop, so an oversized list costs no waypoint allocations.
        if (r.mWaypoints->mWaypoints.size() > kMaxWaypoints) {
            if (error)
                *error = "Route [" + entityread::Text(r.mName).substr(0, 60) + "] has too many waypoints";
            return false;
        }
        for (const XMLEntityWaypoint& w : r.mWaypoints->mWaypoints) {
            auto waypoint = EntityWaypoint::CreateFromXML(&w, error);
            if (!waypoint) return false;
            waypoints.push_back(std::move(waypoint));
        }
    }
    m2DOffsetScale = entityread::V2(r.m2DOffsetScale);
    mAnimationTimingTypeIndex = r.mAnimationTypeIndex;
    mColor = entityread::C3(r.mColor);
    mDelayInSeconds = r.mDelayInSeconds;
    mEndcapStyleIndex = r.mEndcapStyleIndex;
    mIsLineDashed = r.mIsLineDashed;
    mLineWidthIndex = r.mLineWidthIndex;
    mName = entityread::Text(r.mName);
    mRateFactor = r.mRateFactor;
    mUseFirstModelCameraAttachOffset = r.mUseFirstModelCameraAttachOffset;
    mVisible = r.mVisible;
    // Destroys the former waypoints; pointers handed out earlier, for example by
    // GetWaypointsWithAutomaticBallAction, end here.
    mWaypoints = std::move(waypoints);
    // The decoded enums derive from the raw indices assigned above and must follow them; changing
    // an index later does not update its enum.
    mAnimationTimingType = GetAnimationTimingTypeFromIndex(mAnimationTimingTypeIndex);
    mEndcapStyle = GetEndcapStyleFromIndex(mEndcapStyleIndex);
    mLineWidth = GetLineWidthFromIndex(mLineWidthIndex);
    xDEPRECATEDSegmentStyleIndex = 0;
    return true;
}

std::unique_ptr<EntityRoute> EntityRoute::CreateEmpty() { return std::make_unique<EntityRoute>(); }

bool EntityRoute::IsStationary() const {
    // Written as a negated comparison so that a NaN rate counts as stationary as well as zero and
    // negative ones. Time-based routes take their pace from the waypoints, so the rate does not
    // make them stationary.
    return mAnimationTimingType != AnimationTimingTypeEnum::TimeBased && !(mRateFactor > 0.f);
}

Vector2 EntityRoute::GetStartingPosition() const {
    return mWaypoints.empty() ? Vector2(0.f) : mWaypoints.front()->m2DVisualPosition;
}

// ============================================================================================
// [SECTION] Sampling
// ============================================================================================
void EntityRoute::GetPositionAndModelAtTime(float t, Vector3& position, float& angleInDegrees,
                                            std::string& modelName, std::string& modelSequenceName,
                                            bool& modelIsInSequence,
                                            Vector3& sequenceCameraAttachOffset) const {
    // Outputs are cleared first, so a route without waypoints returns zeros and empty names rather
    // than the caller's old values.
    position = Vector3(0.f);
    angleInDegrees = 0.f;
    modelName.clear();
    modelSequenceName.clear();
    modelIsInSequence = false;
    sequenceCameraAttachOffset = Vector3(0.f);
    const size_t n = mWaypoints.size();
    if (n == 0) return;

    Walk walk;
    // A waypoint with a blank model name changes nothing, so the choice made at an earlier
    // waypoint carries on through it. A sequence waypoint takes over even if it turns out to have
    // no frames.
    auto chooseModel = [&walk](const EntityWaypoint& p) {
        if (p.mModelType == EntityWaypoint::ModelTypeEnum::Sequence) {
            walk.mChosenModelName = nullptr;
            walk.mSequenceWaypoint = &p;
        } else if (!VString::IsBlank(p.m3DModelName)) {
            walk.mChosenModelName = &p.m3DModelName;
            walk.mSequenceWaypoint = nullptr;
        }
    };

    if (n > 1) {
        if (mAnimationTimingType == AnimationTimingTypeEnum::TimeBased) {
            // T is the moment the entity leaves the waypoint before segment i. With a first delay
            // of 2, then a travel time of 4 and a delay of 1, t = 5 is moving at fraction 0.75, t
            // = 6.5 is held, and the next segment starts after 7.
            float T = mWaypoints[0]->mDelayInSeconds;
            if (t > T) {
                // Assumed until the loop finds the segment that contains t; it stands when none
                // does.
                walk.mPhase = Phase::AtEnd;
                for (size_t i = 1; i < n; ++i) {
                    const EntityWaypoint& w = *mWaypoints[i];
                    // The model comes from the waypoint a segment starts at. While held at
                    // waypoint i the entity therefore still shows the model chosen up to i - 1.
                    chooseModel(*mWaypoints[i - 1]);
                    if (t <= T + w.mDeltaTimeInSeconds) {
                        // t > T here on every pass, so the delta is above 0.
                        walk = {Phase::Moving, i, (t - T) / w.mDeltaTimeInSeconds, walk.mChosenModelName,
                                walk.mSequenceWaypoint};
                        break;
                    }
                    if (t <= T + w.mDeltaTimeInSeconds + w.mDelayInSeconds) {
                        walk = {Phase::Held, i, 1.f, walk.mChosenModelName, walk.mSequenceWaypoint};
                        break;
                    }
                    T += w.mDeltaTimeInSeconds + w.mDelayInSeconds;
                }
            }
        } else if (!IsStationary()) {
            float delay =
                mAnimationTimingType == AnimationTimingTypeEnum::LengthBased ? mDelayInSeconds : 0.f;
            if (t > delay) {
                // Distance covered since the delay ended: 4 seconds at rate factor 5 give 4 x 0.1
                // x 5 = 2 units.
                float d = (t - delay) * kSpeedPerRateFactor * mRateFactor;
                walk.mPhase = Phase::AtEnd;
                for (size_t i = 1; i < n; ++i) {
                    const EntityWaypoint& p = *mWaypoints[i - 1];
                    const EntityWaypoint& w = *mWaypoints[i];
                    chooseModel(p);
                    // mRouteLength is used as the length from the start of the route, and
                    // mSegmentLength as that of this segment alone. With 3 at p, 5 at w and a
                    // segment of 2, a distance of 4 gives fraction 0.5.
                    if (d <= w.mRouteLength) {
                        // A segment stored with no length is passed at once rather than divided by.
                        float f = w.mSegmentLength != 0.f ? (d - p.mRouteLength) / w.mSegmentLength : 1.f;
                        walk = {Phase::Moving, i, f, walk.mChosenModelName, walk.mSequenceWaypoint};
                        break;
                    }
                }
            }
        }
    }

    // Also reached by a route with a single waypoint and by a stationary one, as neither enters
    // the walk's later phases.
    if (walk.mPhase == Phase::BeforeStart) {
        const EntityWaypoint& first = *mWaypoints[0];
        position = first.Position3D();
        if (first.mModelType == EntityWaypoint::ModelTypeEnum::Sequence) {
            if (first.mModelSequence) {
                // The entity waits on the sequence's first frame. An empty sequence falls back to
                // the waypoint's own model name, and a missing one leaves the name blank.
                if (!first.mModelSequence->mSequence.empty()) {
                    modelName = first.mModelSequence->mSequence.front().mName;
                    modelSequenceName = first.mModelSequence->mName;
                    sequenceCameraAttachOffset = first.mModelSequence->mCameraAttachOffset;
                    modelIsInSequence = true;
                } else {
                    modelName = first.m3DModelName;
                }
            }
        } else {
            modelName = first.m3DModelName;
        }
        // There is no segment yet to take a heading from, so only the waypoint's rotation counts,
        // with a half turn for reverse: 30 becomes 210.
        angleInDegrees = (first.mReverseDirection ? 180.f : 0.f) + first.mRotationInDegrees;
        return;
    }

    if (walk.mChosenModelName) modelName = *walk.mChosenModelName;
    // Without a usable sequence the model name stays empty, which the player component takes as a
    // reason to keep its present model.
    if (const EntityWaypoint* s = walk.mSequenceWaypoint;
        s && s->mModelSequence && !s->mModelSequence->mSequence.empty()) {
        float travelled;
        if (walk.mPhase == Phase::Held) {
            travelled = mWaypoints[walk.mSegment]->mRouteLength;
        } else if (walk.mPhase == Phase::Moving) {
            const EntityWaypoint& p = *mWaypoints[walk.mSegment - 1];
            const EntityWaypoint& w = *mWaypoints[walk.mSegment];
            // Interpolated between cumulative lengths, so frames follow distance covered and not
            // elapsed time, on time-based routes too.
            travelled = p.mRouteLength + walk.mFraction * (w.mRouteLength - p.mRouteLength);
        } else {
            travelled = mWaypoints[n - 1]->mRouteLength;
        }
        const ModelSequence& sequence = *s->mModelSequence;
        // Distance counts from the waypoint that started the sequence, so the animation runs on
        // without a jump through later waypoints that name no model.
        size_t frame =
            SequenceFrameIndex(travelled - s->mRouteLength, sequence.mStride, sequence.mSequence.size());
        modelName = sequence.mSequence[frame].mName;
        modelSequenceName = sequence.mName;
        sequenceCameraAttachOffset = sequence.mCameraAttachOffset;
        modelIsInSequence = true;
    }

    float pathHeading = 0.f;
    switch (walk.mPhase) {
        case Phase::Held: {
            const EntityWaypoint& w = *mWaypoints[walk.mSegment];
            // Fraction 1 of the segment just finished gives the waypoint's own place and the
            // heading of arrival, to which its rotation is added.
            w.InterpretPosition(mWaypoints[walk.mSegment - 1].get(), 1.f, position, pathHeading);
            angleInDegrees = pathHeading + w.mRotationInDegrees;
            break;
        }
        case Phase::Moving: {
            const EntityWaypoint& p = *mWaypoints[walk.mSegment - 1];
            const EntityWaypoint& w = *mWaypoints[walk.mSegment];
            // Stays 0 for the other rotation styles, so the entity simply faces along the path.
            float baseTurn = 0.f;
            if (w.mRotationStyle == EntityWaypoint::RotationStyleEnum::Interpolate) {
                // Blends the turns of both ends: from 30 to 90 degrees at fraction 0.5 gives 60,
                // added to the path heading.
                baseTurn =
                    p.mRotationInDegrees + walk.mFraction * (w.mRotationInDegrees - p.mRotationInDegrees);
            } else if (w.mRotationStyle == EntityWaypoint::RotationStyleEnum::Immediate) {
                // The previous turn is kept for the whole segment; the new one takes effect on
                // arrival, through the Held or AtEnd case.
                baseTurn = p.mRotationInDegrees;
            }
            w.InterpretPosition(&p, walk.mFraction, position, pathHeading);
            angleInDegrees = baseTurn + pathHeading;
            break;
        }
        case Phase::AtEnd: {
            const EntityWaypoint& last = *mWaypoints[n - 1];
            // Index n - 2 exists because AtEnd is set only when there are at least two waypoints.
            last.InterpretPosition(mWaypoints[n - 2].get(), 1.f, position, pathHeading);
            angleInDegrees = pathHeading + last.mRotationInDegrees;
            // The walk chooses models from segment starts and so does not visit the last waypoint.
            // Its own name is applied here, also over a sequence frame.
            if (!VString::IsBlank(last.m3DModelName)) modelName = last.m3DModelName;
            break;
        }
        case Phase::BeforeStart:
            break;
    }
}

void EntityRoute::GetPositionAtTime(float t, Vector3& position, float& angleInDegrees) const {
    std::string modelName, sequenceName;
    bool inSequence = false;
    Vector3 offset;
    // Runs the full sampling and drops the model results, so position and heading agree with what
    // the player component sees.
    GetPositionAndModelAtTime(t, position, angleInDegrees, modelName, sequenceName, inSequence, offset);
}

// ============================================================================================
// [SECTION] Times
// ============================================================================================
float EntityRoute::GetDurationInSeconds() const {
    const size_t n = mWaypoints.size();
    if (n == 0) return 0.f;
    if (!(mRateFactor > 0.f)) return kStationaryDurationInSeconds;
    if (mAnimationTimingType != AnimationTimingTypeEnum::TimeBased) {
        // One waypoint gives no distance to cover.
        if (n < 2) return 0.f;
        // Example: a delay of 1, a length of 6 and rate factor 2 give 1 + 6 / 0.2 = 31 seconds.
        return mDelayInSeconds + mWaypoints[n - 1]->mRouteLength / (kSpeedPerRateFactor * mRateFactor);
    }
    float d = mWaypoints[0]->mDelayInSeconds;
    // The last waypoint adds its travel time but not its delay, so the duration ends on arrival
    // there. Writing i + 1 < n avoids subtracting from an unsigned count.
    for (size_t i = 1; i + 1 < n; ++i)
        d += mWaypoints[i]->mDelayInSeconds + mWaypoints[i]->mDeltaTimeInSeconds;
    return d + mWaypoints[n - 1]->mDeltaTimeInSeconds;
}

// Compares addresses, not contents. A waypoint of another route gives 0, the same answer as for
// the first waypoint.
float EntityRoute::GetTimeAtWaypoint(const EntityWaypoint* waypoint) const {
    for (size_t i = 0; i < mWaypoints.size(); ++i) {
        if (mWaypoints[i].get() == waypoint) return GetTimeAtWaypointIndex(static_cast<int>(i));
    }
    return 0.f;
}

float EntityRoute::GetTimeAtWaypointIndex(int index) const {
    // The first waypoint is reached at 0 whatever its delay, because the entity already stands
    // there. Indices out of range give 0 as well.
    if (index <= 0 || static_cast<size_t>(index) >= mWaypoints.size()) return 0.f;
    const size_t i = static_cast<size_t>(index);
    if (mAnimationTimingType == AnimationTimingTypeEnum::TimeBased) {
        float t = mWaypoints[0]->mDelayInSeconds;
        // This is the arrival time, so the delay at waypoint i itself is left out. With a first
        // delay of 2, waypoint 1 at 4 travel and 1 delay, and waypoint 2 at 3 travel, arrival at
        // waypoint 2 is 2 + 4 + 3 + 1 = 10.
        for (size_t k = 1; k <= i; ++k) t += mWaypoints[k]->mDeltaTimeInSeconds;
        for (size_t k = 1; k < i; ++k) t += mWaypoints[k]->mDelayInSeconds;
        return t;
    }
    // An entity that never moves never arrives; the route's 10 s stand for "not within the play".
    if (IsStationary()) return kStationaryDurationInSeconds;
    return mDelayInSeconds + mWaypoints[i]->mRouteLength / (kSpeedPerRateFactor * mRateFactor);
}

// Lists waypoints around the entity in route order: up to numWaypointsBehind already passed, then
// up to numWaypointsAhead still to come. The entity's own position is not among them. The walk
// must use the same limits as GetPositionAndModelAtTime, or the list would disagree with where the
// entity is shown.
std::vector<Vector3> EntityRoute::GetWaypointPositionsAtTime(float t, int numWaypointsBehind,
                                                             int numWaypointsAhead) const {
    std::vector<Vector3> points;
    const size_t n = mWaypoints.size();
    if (n == 0) return points;
    if (n == 1) {
        // A lone waypoint counts as passed, so asking only for points ahead returns nothing.
        if (numWaypointsBehind >= 1) points.push_back(mWaypoints[0]->Position3D());
        return points;
    }

    // The index of the next waypoint; n while held at the last one.
    enum class Where { BeforeStart, AtIndex, PastEnd } where = Where::BeforeStart;
    size_t a = 0;
    if (mAnimationTimingType == AnimationTimingTypeEnum::TimeBased) {
        float T = mWaypoints[0]->mDelayInSeconds;
        if (t > T) {
            where = Where::PastEnd;
            for (size_t i = 1; i < n; ++i) {
                const EntityWaypoint& w = *mWaypoints[i];
                if (t <= T + w.mDeltaTimeInSeconds) {
                    where = Where::AtIndex;
                    a = i;
                    break;
                }
                if (t <= T + w.mDeltaTimeInSeconds + w.mDelayInSeconds) {
                    where = Where::AtIndex;
                    // A waypoint counts as passed once reached, so while held at i the next one is
                    // i + 1.
                    a = i + 1;
                    break;
                }
                T += w.mDeltaTimeInSeconds + w.mDelayInSeconds;
            }
        }
    } else if (!IsStationary()) {
        float delay = mAnimationTimingType == AnimationTimingTypeEnum::LengthBased ? mDelayInSeconds : 0.f;
        if (t > delay) {
            float d = (t - delay) * kSpeedPerRateFactor * mRateFactor;
            where = Where::PastEnd;
            for (size_t i = 1; i < n; ++i) {
                if (d <= mWaypoints[i]->mRouteLength) {
                    where = Where::AtIndex;
                    a = i;
                    break;
                }
            }
        }
    }

    // Negative counts are treated as 0 before the cast, which would otherwise turn them into huge
    // values.
    const size_t behind = numWaypointsBehind < 0 ? 0 : static_cast<size_t>(numWaypointsBehind);
    const size_t ahead = numWaypointsAhead < 0 ? 0 : static_cast<size_t>(numWaypointsAhead);
    switch (where) {
        case Where::BeforeStart:
            // Before the start the entity stands on the first waypoint, which counts as the single
            // one behind; the points ahead begin at index 1.
            if (behind >= 1) points.push_back(mWaypoints[0]->Position3D());
            for (size_t i = 1; i <= std::min(ahead, n - 1); ++i)
                points.push_back(mWaypoints[i]->Position3D());
            break;
        case Where::AtIndex: {
            // Example with 5 waypoints, next index 3, two behind and two ahead: from is 1 and to
            // is 4, giving waypoints 1 to 4. Near either end the range is cut to the waypoints
            // that exist.
            size_t from = behind < 1 ? a : (a > behind ? a - behind : 0);
            // a + ahead - 1, kept from wrapping when nothing lies ahead.
            if (a + ahead == 0) break;
            size_t to = std::min(a + ahead - 1, n - 1);
            for (size_t i = from; i <= to && i < n; ++i) points.push_back(mWaypoints[i]->Position3D());
            break;
        }
        case Where::PastEnd:
            // Past the end just the last waypoint is returned, however many behind were asked for.
            if (behind >= 1) points.push_back(mWaypoints[n - 1]->Position3D());
            break;
    }
    return points;
}

void EntityRoute::GetWaypointsWithAutomaticBallAction(std::string_view ballName,
                                                      std::vector<const EntityWaypoint*>& list) const {
    for (const auto& w : mWaypoints) {
        // Appends to the caller's list without clearing it, in route order. The route keeps
        // ownership of the waypoints.
        if (w->HasAutomaticBallAction(ballName)) list.push_back(w.get());
    }
}

bool EntityRoute::HasAutomaticBallAction(std::string_view ballName) const {
    // A blank ball name matches no waypoint here, without asking any of them.
    if (mWaypoints.empty() || VString::IsBlank(ballName)) return false;
    return std::any_of(mWaypoints.begin(), mWaypoints.end(),
                       [&](const auto& w) { return w->HasAutomaticBallAction(ballName); });
}

}  // namespace kelv
