/*
 * Fills a ball target from its XML record or from another target, and answers whether it catches a
 * given ball. The action and trajectory are kept twice, as the raw index and as the decoded enum.
 * Both ways of filling therefore end in DecodeIndices, which brings the enums back in line with
 * the indices.
 */
#include "play/EntityTarget.h"

#include "core/VString.h"
#include "play/EntityReading.h"
#include "play/XMLDataDefinitions.h"

namespace kelv {

// The base is constructed anew with the Target kind, and mPlay keeps its null default, so a copy
// belongs to no play until SetPlay is called.
EntityTarget::EntityTarget(const EntityTarget& other) : EntityBase(EntityKind::Target) {
    CopyContents(other);
}

EntityTarget& EntityTarget::operator=(const EntityTarget& other) {
    if (this != &other) CopyContents(other);
    return *this;
}

void EntityTarget::CopyContents(const EntityTarget& other) {
    m2DOffsetScale = other.m2DOffsetScale;
    m2DScale = other.m2DScale;
    m2DScaleCenter = other.m2DScaleCenter;
    m2DTruePosition = other.m2DTruePosition;
    m2DVisualPosition = other.m2DVisualPosition;
    mBallActionIndex = other.mBallActionIndex;
    mBallAttachHeight = other.mBallAttachHeight;
    mBallFlightTimeInSeconds = other.mBallFlightTimeInSeconds;
    mBallName = other.mBallName;
    mBallTrajectoryTypeIndex = other.mBallTrajectoryTypeIndex;
    mColor = other.mColor;
    mTimeInSeconds = other.mTimeInSeconds;
    mVisible = other.mVisible;
    // The enums are derived from the indices just copied, so this has to come after them.
    DecodeIndices();
}

// Call after any change to either index; HasAutomaticBallAction reads the enum and would otherwise
// answer from the old action.
void EntityTarget::DecodeIndices() {
    mBallActionType = EntityWaypoint::GetBallActionTypeFromIndex(mBallActionIndex);
    mBallTrajectoryType = EntityWaypoint::GetBallTrajectoryTypeFromIndex(mBallTrajectoryTypeIndex);
}

std::unique_ptr<EntityTarget> EntityTarget::CreateFromXML(const XMLEntityTarget* record, std::string* error) {
    // A missing record gives null without touching the error text, unlike a record that is
    // refused.
    if (!record) return nullptr;
    auto target = std::make_unique<EntityTarget>();
    if (!target->ApplyFromXML(*record, error)) return nullptr;
    return target;
}

bool EntityTarget::ApplyFromXML(const XMLEntityTarget& r, std::string* error) {
    using D = XMLDataDefinitions;
    // Runs before the first member is written, so a refused record leaves the target as it was.
    // The five vectors and the colour are checked for presence here, which is why they can be
    // unwrapped below.
    if (!entityread::Require(
            error, "Target", r.mName,
            {{r.m2DOffsetScale.has_value(), D::XMLEntityTargetTwoDOffsetScaleElementName},
             {r.m2DScale.has_value(), D::XMLEntityTargetTwoDScaleElementName},
             {r.m2DScaleCenter.has_value(), D::XMLEntityTargetTwoDScaleCenterElementName},
             {r.m2DTruePosition.has_value(), D::XMLEntityTargetTwoDTruePositionElementName},
             {r.m2DVisualPosition.has_value(), D::XMLEntityTargetTwoDVisualPositionElementName},
             {r.mColor.has_value(), D::XMLEntityTargetColorElementName}})) {
        return false;
    }
    using entityread::V2;
    m2DOffsetScale = V2(r.m2DOffsetScale);
    m2DScale = V2(r.m2DScale);
    m2DScaleCenter = V2(r.m2DScaleCenter);
    m2DTruePosition = V2(r.m2DTruePosition);
    m2DVisualPosition = V2(r.m2DVisualPosition);
    // The indices, times, height and visibility are plain values in the record and are taken over
    // without a presence or range check.
    mBallActionIndex = r.mBallActionIndex;
    mBallAttachHeight = r.mBallAttachHeight;
    mBallFlightTimeInSeconds = r.mBallFlightTimeInSeconds;
    mBallName = entityread::Text(r.mBallName);
    mBallTrajectoryTypeIndex = r.mBallTrajectoryTypeIndex;
    mColor = entityread::C3(r.mColor);
    mTimeInSeconds = r.mTimeInSeconds;
    mVisible = r.mVisible;
    DecodeIndices();
    return true;
}

bool EntityTarget::HasAutomaticBallAction(std::string_view ballName) const {
    // The blank test comes first because a target without a ball name would otherwise match an
    // empty query.
    if (VString::IsBlank(ballName) || mBallActionType != EntityWaypoint::BallActionTypeEnum::Catch)
        return false;
    // Exact comparison: case and surrounding spaces count, so "Ball 1" does not match "ball 1".
    return mBallName == ballName;
}

}  // namespace kelv
