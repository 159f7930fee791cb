/*
 * Reads a ball from its XML record and works out where it is at a given play time from its list of
 * events. Reading tests for the required children before it copies a value. Events are kept in
 * time order of appending, each holding the seconds since the one before, so a sample has to walk
 * the list from the front and sum the steps. Sampling leaves the ball unchanged.
 */
#include "play/EntityBall.h"

#include "play/EntityReading.h"
#include "play/VisualizationConversion.h"
#include "play/XMLDataDefinitions.h"

namespace kelv {

// The index is matched, not cast, so a stored 3 becomes None and not Unknown.
EntityBall::AnimationTypeEnum EntityBall::GetAnimationTypeFromIndex(int32_t index) {
    if (index == 1) return AnimationTypeEnum::Automatic;
    if (index == 2) return AnimationTypeEnum::Waypoint;
    return AnimationTypeEnum::None;
}

std::unique_ptr<EntityBall> EntityBall::CreateFromXML(const XMLEntityBall* record, std::string* error) {
    if (!record) return nullptr;
    auto ball = std::make_unique<EntityBall>();
    // A ball that fails to read is freed here, so callers get a complete ball or null.
    if (!ball->ApplyFromXML(*record, error)) return nullptr;
    return ball;
}

bool EntityBall::ApplyFromXML(const XMLEntityBall& r, std::string* error) {
    using D = XMLDataDefinitions;
    // This must stay ahead of the copying: an early return here leaves the ball with its former
    // values.
    if (!entityread::Require(
            error, "Ball", r.mName,
            {{r.m2DOffsetScale.has_value(), D::XMLEntityBallTwoDOffsetScaleElementName},
             {r.m2DScale.has_value(), D::XMLEntityBallTwoDScaleElementName},
             {r.m2DScaleCenter.has_value(), D::XMLEntityBallTwoDScaleCenterElementName},
             {r.m2DTruePosition.has_value(), D::XMLEntityBallTwoDTruePositionElementName},
             {r.m2DVisualPosition.has_value(), D::XMLEntityBallTwoDVisualPositionElementName},
             {r.m3DScale.has_value(), D::XMLEntityBallThreeDScaleElementName},
             {r.mColor.has_value(), D::XMLEntityBallColorElementName},
             {r.mFillColor.has_value(), D::XMLEntityBallFillColorElementName}})) {
        return false;
    }
    using entityread::C3;
    using entityread::Text;
    using entityread::V2;
    m2DOffsetScale = V2(r.m2DOffsetScale);
    m2DScale = V2(r.m2DScale);
    m2DScaleCenter = V2(r.m2DScaleCenter);
    m2DTruePosition = V2(r.m2DTruePosition);
    m2DVisualPosition = V2(r.m2DVisualPosition);
    m3DElevation = r.m3DElevation;
    m3DModelName = Text(r.m3DModelName);
    m3DScale = entityread::V3(r.m3DScale);
    mAnimationTypeIndex = r.mAnimationTypeIndex;
    mColor = C3(r.mColor);
    mFeatured = r.mFeatured;
    mFillColor = C3(r.mFillColor);
    mFontSize = r.mFontSize;
    mInitials = Text(r.mInitials);
    mName = Text(r.mName);
    mSymbolIndex = r.mSymbolIndex;
    mSymbolSize = r.mSymbolSize;
    mVisible = r.mVisible;
    // Decoded from the member, so the index has to be assigned first.
    mAnimationType = GetAnimationTypeFromIndex(mAnimationTypeIndex);
    return true;
}

// The index stays valid until ClearEvents, as events are only appended here.
int32_t EntityBall::AddEvent(const EntityEvent& event) {
    mAutomaticBallEvents.push_back(event);
    return static_cast<int32_t>(mAutomaticBallEvents.size() - 1);
}

void EntityBall::GetEventLocationAtTime(float t, Vector3& position, float& headingInDegrees) const {
    position = Vector3(0.f);
    headingInDegrees = 0.f;
    const auto& events = mAutomaticBallEvents;
    if (events.empty()) {
        position = Vector3(m2DVisualPosition.x, m2DVisualPosition.y, 0.f);
        return;
    }
    // A single event has no predecessor to interpolate from; the code below needs at least two
    // events.
    if (events.size() == 1) {
        position = events[0].mLocation;
        headingInDegrees = events[0].mRotationInDegrees;
        return;
    }
    // Running start time of the current step. With steps of 1, 2 and 3 seconds the events fall at
    // 1, 3 and 6; t = 4 passes the first pair (b = 3) and lands in the second with a fraction of
    // (4 - 3) / 3, about 0.33.
    float a = events[0].mDeltaTimeInSeconds;
    for (size_t i = 0; i + 1 < events.size(); ++i) {
        const EntityEvent& next = events[i + 1];
        float b = a + next.mDeltaTimeInSeconds;
        if (t <= b) {
            // A step of almost no length counts as finished, which avoids dividing by zero.
            float fraction = next.mDeltaTimeInSeconds > 0.0001f ? (t - a) / next.mDeltaTimeInSeconds : 1.f;
            next.InterpretLocation(&events[i], fraction, position, headingInDegrees);
            return;
        }
        a = b;
    }
    const EntityEvent& last = events.back();
    float heading = 0.f;
    last.InterpretLocation(&events[events.size() - 2], 1.f, position, heading);
    headingInDegrees = heading + last.mRotationInDegrees;
}

Vector3 EntityBall::GetModelImportScaleCorrection() {
    return VisualizationConversion::mFBXModelImportScalingFactorVector;
}

}  // namespace kelv
