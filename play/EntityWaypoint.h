#pragma once
// One waypoint of a route, in the play's 2D space. A waypoint describes the segment that ends at
// it, from the previous waypoint: its path style, its timing (time-based routes), its stored
// lengths (length-based routes), the turn of the entity, the model to show from here on, and the
// ball it catches, if any.

#include "platform/math/Math.h"
#include "play/EntityBase.h"
#include "play/XMLPlaybookContainer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kelv {

class ModelSequence;

class EntityWaypoint : public EntityBase {
public:
    // ============================================================================================
    // [SECTION] Types. The document's indices differ from these values: see the decoders.
    // ============================================================================================
    enum class PathStyleEnum {
        None = 0,
        Bumpy = 1,
        Linear = 2,
        LowerArc = 3,
        UpperArc = 4,
        Sawtooth = 5,
        Step = 6,
        Unknown = 7
    };
    enum class RotationStyleEnum { None = 0, Immediate = 1, Interpolate = 2, Unknown = 3 };
    enum class ModelTypeEnum { None = 0, Sequence = 1, Static = 2, Unknown = 3 };
    enum class BallActionTypeEnum { None = 0, Catch = 1, Unknown = 2 };
    enum class BallAttachTypeEnum {
        None = 0,
        AtAttachPoint = 1,
        AtCustomOffset = 2,
        AtLocation = 3,
        Unknown = 4
    };
    enum class BallTrajectoryTypeEnum { None = 0, Arc = 1, Direct = 2, Ground = 3, Unknown = 4 };

    // 0 Linear, 1 LowerArc, 2 UpperArc, 3 Sawtooth, 4 Bumpy, 5 Step, anything else None.
    static PathStyleEnum GetPathStyleFromIndex(int32_t index);
    // 1 Immediate, 2 Interpolate, else None.
    static RotationStyleEnum GetRotationStyleFromIndex(int32_t index);
    // 0 None, 2 Sequence, any other Static.
    static ModelTypeEnum GetModelTypeFromIndex(int32_t index);
    // 2 Catch, else None.
    static BallActionTypeEnum GetBallActionTypeFromIndex(int32_t index);
    // 1 AtCustomOffset, 2 AtAttachPoint, 3 AtLocation, else None.
    static BallAttachTypeEnum GetBallAttachTypeFromIndex(int32_t index);
    // 1 Arc, 2 Direct, 3 Ground, else None.
    static BallTrajectoryTypeEnum GetBallTrajectoryTypeFromIndex(int32_t index);

    // ============================================================================================
    // [SECTION] Construction
    // ============================================================================================
    EntityWaypoint() : EntityBase(EntityKind::Waypoint) {}
    // Copies every value but the model-sequence link, and decodes the indices again.
    EntityWaypoint(const EntityWaypoint& other);
    EntityWaypoint& operator=(const EntityWaypoint& other);
    void CopyContents(const EntityWaypoint& other);

    // None for no record, and for a record that lacks one of its four 2D vectors (`error` says which).
    static std::unique_ptr<EntityWaypoint> CreateFromXML(const XMLEntityWaypoint* record,
                                                         std::string* error = nullptr);
    // Copies every value and decodes every index; false, changing nothing, when a 2D vector is missing.
    bool ApplyFromXML(const XMLEntityWaypoint& record, std::string* error = nullptr);

    // ============================================================================================
    // [SECTION] Paths
    // ============================================================================================
    // False for a blank name or an action other than Catch; else whether mBallName is exactly `ballName`.
    bool HasAutomaticBallAction(std::string_view ballName) const;

    // The point at `fraction` (0..1) of the segment from `previous` to this waypoint, and the
    // heading there in degrees (a segment along +y heads 0, along +x -90). Without a previous
    // waypoint: this waypoint's point. Step and Unknown segments give the 2D origin.
    void InterpretPosition(const EntityWaypoint* previous, float fraction, Vector3& position,
                           float& angleInDegrees) const;
    // How the stored lengths are defined (they are read from the document, never recomputed on load).
    void CalculateLengths(const EntityWaypoint* previous);

    // (cx + a cos t, cy + b sin t, 0) for t in degrees.
    static Vector3 Calculate2DEllipsePosition(float cx, float cy, float a, float b, float thetaInDegrees);
    // Quarter-ellipse arcs from p (fraction 0) to w (fraction 1); the heading is the arc's own
    // formula, before the 180 degrees InterpretPosition adds.
    static void Interpret2DPathLowerArc(const Vector2& p, const Vector2& w, float fraction, Vector3& position,
                                        float& headingInDegrees);
    static void Interpret2DPathUpperArc(const Vector2& p, const Vector2& w, float fraction, Vector3& position,
                                        float& headingInDegrees);

    // ============================================================================================
    // [SECTION] Accessors
    // ============================================================================================
    const Vector2& Position2D() const { return m2DVisualPosition; }
    void SetPosition2D(const Vector2& p) { m2DVisualPosition = p; }
    Vector3 Position3D() const { return {m2DVisualPosition.x, m2DVisualPosition.y, 0.f}; }
    void SetPosition3D(const Vector3& p) { m2DVisualPosition = {p.x, p.y}; }
    const std::string& ModelName() const { return m3DModelName; }
    ModelTypeEnum ModelType() const { return mModelType; }
    bool ReverseDirection() const { return mReverseDirection; }
    float RotationInDegrees() const { return mRotationInDegrees; }
    RotationStyleEnum RotationStyle() const { return mRotationStyle; }
    int32_t RotationStyleIndex() const { return mRotationStyleIndex; }
    void SetRotationStyleIndex(int32_t index) {
        mRotationStyleIndex = index;
        mRotationStyle = GetRotationStyleFromIndex(index);
    }
    float RouteLengthToHere() const { return mRouteLength; }
    float SegmentLengthFromPreviousToHere() const { return mSegmentLength; }
    float BallFlightTimeInSeconds() const { return mBallFlightTimeInSeconds; }
    Vector3 GetPosition() const { return Position3D(); }
    float GetDelayTimeInSeconds() const { return mDelayInSeconds; }
    float GetDeltaTimeInSeconds() const { return mDeltaTimeInSeconds; }
    float GetRouteLength() const { return mRouteLength; }
    const ModelSequence* GetModelSequence() const { return mModelSequence; }

    // ============================================================================================
    // [SECTION] Values
    // ============================================================================================
    Vector2 m2DOffsetScale{0.f};
    Vector2 m2DScaleCenter{0.f};
    Vector2 m2DTruePosition{0.f};      // the catch point of automatic ball events
    Vector2 m2DVisualPosition{0.f};    // the waypoint's position on the route
    std::string m3DModelName;          // the model to show from this waypoint on
    std::string m3DModelSequenceName;  // the model sequence to show from this waypoint on
    int32_t m3DModelTypeIndex = 0;
    ModelTypeEnum mModelType = ModelTypeEnum::None;
    // The sequence named above, linked by play building; owned by the scene's ModelSequenceManager.
    const ModelSequence* mModelSequence = nullptr;
    int32_t mBallActionIndex = 0;
    BallActionTypeEnum mBallActionType = BallActionTypeEnum::None;
    float mBallAttachHeight = 0.f;  // for a custom-offset catch, in the editor's height units
    int32_t mBallAttachTypeIndex = 0;
    BallAttachTypeEnum mBallAttachType = BallAttachTypeEnum::None;
    float mBallFlightTimeInSeconds = 0.f;
    std::string mBallName;
    int32_t mBallTrajectoryTypeIndex = 0;
    BallTrajectoryTypeEnum mBallTrajectoryType = BallTrajectoryTypeEnum::None;
    float mDelayInSeconds = 0.f;      // time-based: held here (the first waypoint: the start delay)
    float mDeltaTimeInSeconds = 0.f;  // time-based: travel time from the previous waypoint
    std::string mName;
    bool mReverseDirection = false;  // turned by 180 degrees while waiting at the first waypoint
    float mRotationInDegrees = 0.f;
    int32_t mRotationStyleIndex = 0;
    RotationStyleEnum mRotationStyle = RotationStyleEnum::None;
    float mRouteLength = 0.f;    // cumulative 2D length of the route up to here
    float mSegmentLength = 0.f;  // 2D length of the segment ending here
    int32_t mSegmentStyleIndex = 0;
    PathStyleEnum mSegmentStyle = PathStyleEnum::Linear;
    bool mVisible = true;

private:
    void DecodeIndices();
};

}  // namespace kelv
