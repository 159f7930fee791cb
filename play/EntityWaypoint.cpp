/*
 * Decodes a waypoint's document indices into enums and computes positions, headings and lengths
 * along the segment that ends at it. Loading and copying both finish in DecodeIndices, since the
 * path code reads the decoded styles and not the raw indices. InterpretPosition picks a straight
 * line or one of two quarter-ellipse helpers by style, while CalculateLengths builds each
 * cumulative length on that of the previous waypoint. Lengths therefore have to be calculated in
 * route order, from the first waypoint on.
 */
#include "play/EntityWaypoint.h"

#include "core/VString.h"
#include "play/EntityReading.h"
#include "play/XMLDataDefinitions.h"

#include <cmath>

namespace kelv {

namespace {

// The fixed conversions the route formulas use; headings pinned by tests depend on these values.
constexpr float kDegToRad = 0.01745329f;
constexpr float kRadToDeg = 57.29578f;

}  // namespace

// ============================================================================================
// [SECTION] Decoders
// ============================================================================================
EntityWaypoint::PathStyleEnum EntityWaypoint::GetPathStyleFromIndex(int32_t index) {
    // A cast cannot replace this switch: index 1 means LowerArc, while the enum value 1 is Bumpy.
    switch (index) {
        case 0:
            return PathStyleEnum::Linear;
        case 1:
            return PathStyleEnum::LowerArc;
        case 2:
            return PathStyleEnum::UpperArc;
        case 3:
            return PathStyleEnum::Sawtooth;
        case 4:
            return PathStyleEnum::Bumpy;
        case 5:
            return PathStyleEnum::Step;
        default:
            return PathStyleEnum::None;
    }
}

EntityWaypoint::RotationStyleEnum EntityWaypoint::GetRotationStyleFromIndex(int32_t index) {
    if (index == 1) return RotationStyleEnum::Immediate;
    if (index == 2) return RotationStyleEnum::Interpolate;
    return RotationStyleEnum::None;
}

// Unlike the other decoders, the fallback is a real type: 1, 7 and -1 all give Static, and only 0
// gives None.
EntityWaypoint::ModelTypeEnum EntityWaypoint::GetModelTypeFromIndex(int32_t index) {
    if (index == 0) return ModelTypeEnum::None;
    if (index == 2) return ModelTypeEnum::Sequence;
    return ModelTypeEnum::Static;
}

EntityWaypoint::BallActionTypeEnum EntityWaypoint::GetBallActionTypeFromIndex(int32_t index) {
    return index == 2 ? BallActionTypeEnum::Catch : BallActionTypeEnum::None;
}

EntityWaypoint::BallAttachTypeEnum EntityWaypoint::GetBallAttachTypeFromIndex(int32_t index) {
    // Indices 1 and 2 are swapped against the enum, where AtAttachPoint is 1 and AtCustomOffset is
    // 2.
    switch (index) {
        case 1:
            return BallAttachTypeEnum::AtCustomOffset;
        case 2:
            return BallAttachTypeEnum::AtAttachPoint;
        case 3:
            return BallAttachTypeEnum::AtLocation;
        default:
            return BallAttachTypeEnum::None;
    }
}

EntityWaypoint::BallTrajectoryTypeEnum EntityWaypoint::GetBallTrajectoryTypeFromIndex(int32_t index) {
    switch (index) {
        case 1:
            return BallTrajectoryTypeEnum::Arc;
        case 2:
            return BallTrajectoryTypeEnum::Direct;
        case 3:
            return BallTrajectoryTypeEnum::Ground;
        default:
            return BallTrajectoryTypeEnum::None;
    }
}

// Has to run after the raw indices change, or the typed fields keep describing the old ones.
void EntityWaypoint::DecodeIndices() {
    mModelType = GetModelTypeFromIndex(m3DModelTypeIndex);
    mBallActionType = GetBallActionTypeFromIndex(mBallActionIndex);
    mBallAttachType = GetBallAttachTypeFromIndex(mBallAttachTypeIndex);
    mBallTrajectoryType = GetBallTrajectoryTypeFromIndex(mBallTrajectoryTypeIndex);
    mRotationStyle = GetRotationStyleFromIndex(mRotationStyleIndex);
    mSegmentStyle = GetPathStyleFromIndex(mSegmentStyleIndex);
}

// ============================================================================================
// [SECTION] Construction
// ============================================================================================
EntityWaypoint::EntityWaypoint(const EntityWaypoint& other) : EntityBase(EntityKind::Waypoint) {
    CopyContents(other);
}

EntityWaypoint& EntityWaypoint::operator=(const EntityWaypoint& other) {
    // Without this test, assigning a waypoint to itself would clear its sequence link.
    if (this != &other) {
        // The old link belongs to the sequence name about to be overwritten. CopyContents does not
        // touch the link, so it is cleared here and has to be set again for the new name.
        mModelSequence = nullptr;
        CopyContents(other);
    }
    return *this;
}

void EntityWaypoint::CopyContents(const EntityWaypoint& other) {
    m2DOffsetScale = other.m2DOffsetScale;
    m2DScaleCenter = other.m2DScaleCenter;
    m2DTruePosition = other.m2DTruePosition;
    m2DVisualPosition = other.m2DVisualPosition;
    m3DModelName = other.m3DModelName;
    m3DModelSequenceName = other.m3DModelSequenceName;
    m3DModelTypeIndex = other.m3DModelTypeIndex;
    mBallActionIndex = other.mBallActionIndex;
    mBallAttachHeight = other.mBallAttachHeight;
    mBallAttachTypeIndex = other.mBallAttachTypeIndex;
    mBallFlightTimeInSeconds = other.mBallFlightTimeInSeconds;
    mBallName = other.mBallName;
    mBallTrajectoryTypeIndex = other.mBallTrajectoryTypeIndex;
    mDelayInSeconds = other.mDelayInSeconds;
    mDeltaTimeInSeconds = other.mDeltaTimeInSeconds;
    mName = other.mName;
    mReverseDirection = other.mReverseDirection;
    mRotationInDegrees = other.mRotationInDegrees;
    mRotationStyleIndex = other.mRotationStyleIndex;
    mRouteLength = other.mRouteLength;
    mSegmentLength = other.mSegmentLength;
    mSegmentStyleIndex = other.mSegmentStyleIndex;
    mVisible = other.mVisible;
    // Decoding again, rather than copying the enums, means a style that was changed without its
    // index does not carry over. A first waypoint with index 0 that CalculateLengths set to None
    // is copied as Linear.
    DecodeIndices();
}

std::unique_ptr<EntityWaypoint> EntityWaypoint::CreateFromXML(const XMLEntityWaypoint* record,
                                                              std::string* error) {
    if (!record) return nullptr;
    auto waypoint = std::make_unique<EntityWaypoint>();
    if (!waypoint->ApplyFromXML(*record, error)) return nullptr;
    return waypoint;
}

bool EntityWaypoint::ApplyFromXML(const XMLEntityWaypoint& r, std::string* error) {
    using D = XMLDataDefinitions;
    // All four vectors are checked before the first assignment; checking them one at a time
    // further down could leave a waypoint half old and half new.
    if (!entityread::Require(
            error, "Waypoint", r.mName,
            {{r.m2DOffsetScale.has_value(), D::XMLEntityWaypointTwoDOffsetScaleElementName},
             {r.m2DScaleCenter.has_value(), D::XMLEntityWaypointTwoDScaleCenterElementName},
             {r.m2DTruePosition.has_value(), D::XMLEntityWaypointTwoDTruePositionElementName},
             {r.m2DVisualPosition.has_value(), D::XMLEntityWaypointTwoDVisualPositionElementName}})) {
        return false;
    }
    using entityread::Text;
    using entityread::V2;
    m2DOffsetScale = V2(r.m2DOffsetScale);
    m2DScaleCenter = V2(r.m2DScaleCenter);
    m2DTruePosition = V2(r.m2DTruePosition);
    m2DVisualPosition = V2(r.m2DVisualPosition);
    m3DModelName = Text(r.m3DModelName);
    m3DModelSequenceName = Text(r.m3DModelSequenceName);
    m3DModelTypeIndex = r.m3DModelTypeIndex;
    mBallActionIndex = r.mBallActionIndex;
    mBallAttachHeight = r.mBallAttachHeight;
    mBallAttachTypeIndex = r.mBallAttachTypeIndex;
    mBallFlightTimeInSeconds = r.mBallFlightTimeInSeconds;
    mBallName = Text(r.mBallName);
    mBallTrajectoryTypeIndex = r.mBallTrajectoryTypeIndex;
    mDelayInSeconds = r.mDelayInSeconds;
    mDeltaTimeInSeconds = r.mDeltaTimeInSeconds;
    mName = Text(r.mName);
    mReverseDirection = r.mReverseDirection;
    mRotationInDegrees = r.mRotationInDegrees;
    // The record calls this a type index, but it feeds the rotation style decoder.
    mRotationStyleIndex = r.mRotationTypeIndex;
    mRouteLength = r.mRouteLength;
    mSegmentStyleIndex = r.mSegmentStyleIndex;
    mSegmentLength = r.mSegmentLength;
    mVisible = r.mVisible;
    DecodeIndices();
    return true;
}

// ============================================================================================
// [SECTION] Paths
// ============================================================================================
bool EntityWaypoint::HasAutomaticBallAction(std::string_view ballName) const {
    // The blank test comes first so that a catch with no ball name cannot match an equally empty
    // request.
    if (VString::IsBlank(ballName) || mBallActionType != BallActionTypeEnum::Catch) return false;
    return mBallName == ballName;
}

void EntityWaypoint::InterpretPosition(const EntityWaypoint* previous, float fraction, Vector3& position,
                                       float& angleInDegrees) const {
    // Both outputs get a value up front, so the styles that compute nothing still return the
    // origin and angle 0 instead of the caller's old contents.
    position = Vector3(0.f);
    angleInDegrees = 0.f;
    const Vector2& w = m2DVisualPosition;
    if (!previous) {
        position = Vector3(w.x, w.y, 0.f);
        return;
    }
    const Vector2& p = previous->m2DVisualPosition;
    switch (mSegmentStyle) {
        case PathStyleEnum::None:
            position = Vector3(w.x, w.y, 0.f);
            break;
        case PathStyleEnum::Bumpy:
        case PathStyleEnum::Linear:
        case PathStyleEnum::Sawtooth: {
            float dx = w.x - p.x;
            float dy = w.y - p.y;
            // The fraction is not clamped on straight segments, unlike on arcs: 1.5 gives a point
            // half a segment beyond the waypoint.
            position = Vector3(p.x + fraction * dx, p.y + fraction * dy, 0.f);
            // Coincident points have no direction, so the angle stays 0.
            if (dx != 0.f || dy != 0.f) {
                // With dx given first, the angle is measured from +y towards +x. From (0,0) to
                // (3,0) it is 90 and the result is -90; to (-3,0) it is -90, wrapped to 270, and
                // the result is -270.
                float heading = std::atan2(dx, dy) * kRadToDeg;
                if (heading < 0.f) heading += 360.f;
                angleInDegrees = -heading;
            }
            break;
        }
        case PathStyleEnum::LowerArc:
            Interpret2DPathLowerArc(p, w, fraction, position, angleInDegrees);
            // The half turn brings the helper's heading in line with the straight case. An arc
            // from (0,0) to (4,2) starts at 180 + 180 = 360, which faces +y, the direction in
            // which the curve leaves its start. The sum is not wrapped, so 360 can come back.
            angleInDegrees += 180.f;
            break;
        case PathStyleEnum::UpperArc:
            Interpret2DPathUpperArc(p, w, fraction, position, angleInDegrees);
            angleInDegrees += 180.f;
            break;
        case PathStyleEnum::Step:
        case PathStyleEnum::Unknown:
            // Nothing in the system defines a step: the entity stands at the 2D origin while on it.
            break;
    }
}

void EntityWaypoint::CalculateLengths(const EntityWaypoint* previous) {
    // A first waypoint is forced to None whatever its style was, though its index is left alone. A
    // None segment in mid-route also resets the running length, so the waypoints after it count
    // from 0 again.
    if (!previous || mSegmentStyle == PathStyleEnum::None) {
        mSegmentStyle = PathStyleEnum::None;
        mSegmentLength = 0.f;
        mRouteLength = 0.f;
        return;
    }
    const Vector2& p = previous->m2DVisualPosition;
    const Vector2& w = m2DVisualPosition;
    switch (mSegmentStyle) {
        case PathStyleEnum::Bumpy:
        case PathStyleEnum::Linear:
        case PathStyleEnum::Sawtooth:
            mSegmentLength = std::sqrt((w.x - p.x) * (w.x - p.x) + (w.y - p.y) * (w.y - p.y));
            // Relies on the previous waypoint's route length being up to date. With 10 there and
            // points (0,0) and (3,4), the segment is 5 and the route 15.
            mRouteLength = previous->mRouteLength + mSegmentLength;
            break;
        case PathStyleEnum::LowerArc:
        case PathStyleEnum::UpperArc: {
            // A quarter of Ramanujan's approximation of the ellipse's perimeter.
            float a = std::fabs(w.y - p.y);
            // Here a is the vertical extent and b the horizontal one, the reverse of the arc
            // helpers; the formula is symmetric, so the result is the same.
            float b = std::fabs(w.x - p.x);
            // The last factor is pi / 4. For a = b = 1 the bracket is 6 - 4 = 2, giving 1.5708,
            // the quarter circle of radius 1.
            mSegmentLength = (3.f * (a + b) - std::sqrt((a + 3.f * b) * (b + 3.f * a))) * 0.7853982f;
            mRouteLength = previous->mRouteLength + mSegmentLength;
            break;
        }
        default:
            break;  // Step and Unknown keep the lengths they have
    }
}

Vector3 EntityWaypoint::Calculate2DEllipsePosition(float cx, float cy, float a, float b,
                                                   float thetaInDegrees) {
    float theta = thetaInDegrees * kDegToRad;
    // Angle 0 lies on the +x side of the centre and 90 on the +y side, with a as the x radius and
    // b as the y radius.
    return {cx + a * std::cos(theta), cy + b * std::sin(theta), 0.f};
}

void EntityWaypoint::Interpret2DPathLowerArc(const Vector2& p, const Vector2& w, float fraction,
                                             Vector3& position, float& headingInDegrees) {
    // Keeps the point on the quarter between p and w; outside 0..1 the angle would run on around
    // the ellipse.
    float f = fraction < 0.f ? 0.f : (fraction > 1.f ? 1.f : fraction);
    float a = std::fabs(w.x - p.x);
    float b = std::fabs(w.y - p.y);
    float theta;
    Vector2 centre;
    // The centre is the corner of the box around p and w that has the smaller y, and theta stays
    // within 0..180, so the curve bulges towards larger y. Each branch picks the start angle and
    // sweep direction that put fraction 0 on p and fraction 1 on w. From (0,0) to (4,2) the centre
    // is (4,0) and theta runs from 180 to 90; at 0.5 it is 135, giving about (1.17, 1.41).
    if (p.x < w.x) {
        if (p.y < w.y) {
            centre = {w.x, p.y};
            theta = (2.f - f) * 90.f;
            headingInDegrees = theta;
        } else {
            centre = {p.x, w.y};
            theta = (1.f - f) * 90.f;
            // The heading changes evenly with the fraction. With the caller's half turn it matches
            // the curve's direction at both ends, and in between only when a equals b.
            headingInDegrees = theta;
        }
    } else if (p.y < w.y) {
        centre = {w.x, p.y};
        theta = f * 90.f;
        headingInDegrees = (2.f - f) * -90.f;
    } else {
        centre = {p.x, w.y};
        theta = (f + 1.f) * 90.f;
        headingInDegrees = (f - 1.f) * 90.f;
    }
    position = Calculate2DEllipsePosition(centre.x, centre.y, a, b, theta);
}

void EntityWaypoint::Interpret2DPathUpperArc(const Vector2& p, const Vector2& w, float fraction,
                                             Vector3& position, float& headingInDegrees) {
    float f = fraction < 0.f ? 0.f : (fraction > 1.f ? 1.f : fraction);
    float a = std::fabs(w.x - p.x);
    float b = std::fabs(w.y - p.y);
    float theta;
    Vector2 centre;
    // Mirrors the lower arc: the centre is the corner with the larger y and theta stays within
    // -180..0, so the curve bulges towards smaller y. From (0,0) to (4,2) the centre is (0,2) and
    // theta runs from -90 to 0; at 0.5 it is -45, giving about (2.83, 0.59).
    if (p.x < w.x) {
        if (p.y < w.y) {
            centre = {p.x, w.y};
            theta = (1.f - f) * -90.f;
            headingInDegrees = theta + 180.f;
        } else {
            centre = {w.x, p.y};
            theta = (2.f - f) * -90.f;
            // Theta sweeps from -180 to -90 here while the heading goes from 0 to 90, so the two
            // cannot share one value as they do in the last two branches.
            headingInDegrees = f * 90.f;
        }
    } else if (p.y < w.y) {
        centre = {p.x, w.y};
        theta = (f + 1.f) * -90.f;
        headingInDegrees = theta;
    } else {
        centre = {w.x, p.y};
        theta = f * -90.f;
        headingInDegrees = theta;
    }
    position = Calculate2DEllipsePosition(centre.x, centre.y, a, b, theta);
}

}  // namespace kelv
