#pragma once
// A route: a polyline of waypoints in the play's 2D space along which one player, or one ball of
// animation type Waypoint, moves. Route assignment (EntityPlay::AssignRoutes) gives it to the
// entity standing at its first waypoint. At any play time the route yields its entity's position
// and heading and the model to show, a fixed model or a frame of a model sequence chosen by the
// distance travelled.
//
// Timing, fixed per route: time-based (each waypoint gives the travel time to it and the time held
// there) or length-based (a constant 0.1 x rate factor 2D units per second along the stored lengths,
// after the route's delay). A length-based route with a rate factor of 0 or below does not move: its
// entity stays at the start, its duration is 10 s and its arrival times are that duration.

#include "platform/math/Math.h"
#include "play/EntityBase.h"
#include "play/EntityWaypoint.h"
#include "play/XMLPlaybookContainer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

class EntityRoute : public EntityBase {
public:
    // ============================================================================================
    // [SECTION] Types
    // ============================================================================================
    enum class AnimationTimingTypeEnum { LengthBased = 0, TimeBased = 1, Unknown = 2 };
    enum class EndcapStyleEnum { None = 0, Blocker = 1, Arrowhead = 2, CrossHair = 3, Unknown = 4 };
    enum class LineWidthEnum { None = 0, Thin = 1, Medium = 2, Thick = 3, Unknown = 4 };

    // 2 TimeBased, anything else LengthBased.
    static AnimationTimingTypeEnum GetAnimationTimingTypeFromIndex(int32_t index);
    // 0 CrossHair, 1 None, 2 Arrowhead, 3 Blocker, else None.
    static EndcapStyleEnum GetEndcapStyleFromIndex(int32_t index);
    // 3 Thick, 2 Medium, else Thin.
    static LineWidthEnum GetLineWidthFromIndex(int32_t index);

    // Routes longer than this are refused when read (a real route has a few dozen waypoints).
    static constexpr size_t kMaxWaypoints = 1000;

    // ============================================================================================
    // [SECTION] Construction
    // ============================================================================================
    EntityRoute() : EntityBase(EntityKind::Route) {}
    EntityRoute(const EntityRoute&) = delete;
    EntityRoute& operator=(const EntityRoute&) = delete;

    // None for no record, and for a route that lacks its offset scale or colour, one of whose
    // waypoints lacks a 2D vector, or that has more than kMaxWaypoints waypoints (`error` says why).
    static std::unique_ptr<EntityRoute> CreateFromXML(const XMLEntityRoute* record,
                                                      std::string* error = nullptr);
    // Copies every value, replaces the waypoints, decodes timing, endcap and line width. False,
    // changing nothing, when the route cannot be read.
    bool ApplyFromXML(const XMLEntityRoute& record, std::string* error = nullptr);
    // A route with the defaults, timing Unknown and no waypoints.
    static std::unique_ptr<EntityRoute> CreateEmpty();

    // ============================================================================================
    // [SECTION] The routed entity
    // ============================================================================================
    EntityBase* GetRoutedEntity() const { return mRoutedEntity; }
    void SetRoutedEntity(EntityBase* entity) { mRoutedEntity = entity; }
    void ClearRoutedEntity() { mRoutedEntity = nullptr; }
    bool HasRoutedEntity() const { return mRoutedEntity != nullptr; }

    // ============================================================================================
    // [SECTION] Sampling
    // ============================================================================================
    // The first waypoint's point; (0, 0) without waypoints.
    Vector2 GetStartingPosition() const;

    // The entity at play time t: position (x, y, 0) in 2D space, heading in degrees, and the model:
    // a name (empty: keep the entity's own model), the sequence's name, whether the name is a
    // sequence frame, and the sequence's camera attach offset. The text outputs are assigned, so
    // a caller that keeps them across frames allocates nothing for short names.
    void GetPositionAndModelAtTime(float t, Vector3& position, float& angleInDegrees, std::string& modelName,
                                   std::string& modelSequenceName, bool& modelIsInSequence,
                                   Vector3& sequenceCameraAttachOffset) const;
    void GetPositionAtTime(float t, Vector3& position, float& angleInDegrees) const;

    // Time-based: first delay + the middle waypoints' delays and deltas + the last delta.
    // Length-based: delay + the last route length / (0.1 x rate). 0 without waypoints.
    float GetDurationInSeconds() const;
    // The arrival time at a waypoint of this route (by identity); 0 when it is not on the route.
    float GetTimeAtWaypoint(const EntityWaypoint* waypoint) const;
    // 0 for an index of 0 or below, or past the end.
    float GetTimeAtWaypointIndex(int index) const;

    // The points (x, y, 0) of the waypoints around play time t: up to `numWaypointsBehind` before
    // the next waypoint and `numWaypointsAhead` from it on. A new list.
    std::vector<Vector3> GetWaypointPositionsAtTime(float t, int numWaypointsBehind,
                                                    int numWaypointsAhead) const;

    // Appends, in route order, every waypoint that catches the named ball.
    void GetWaypointsWithAutomaticBallAction(std::string_view ballName,
                                             std::vector<const EntityWaypoint*>& list) const;
    bool HasAutomaticBallAction(std::string_view ballName) const;

    // ============================================================================================
    // [SECTION] Values
    // ============================================================================================
    Vector2 m2DOffsetScale{0.f};
    int32_t mAnimationTimingTypeIndex = 0;  // the document's AnimationTypeIndex
    AnimationTimingTypeEnum mAnimationTimingType = AnimationTimingTypeEnum::Unknown;
    Color mColor{0.f, 0.f, 0.f, 0.f};
    float mDelayInSeconds = 0.f;  // start delay of a length-based route
    int32_t mEndcapStyleIndex = 0;
    EndcapStyleEnum mEndcapStyle = EndcapStyleEnum::Unknown;
    bool mIsLineDashed = false;
    int32_t mLineWidthIndex = 1;
    LineWidthEnum mLineWidth = LineWidthEnum::Unknown;
    std::string mName;
    float mRateFactor = 1.f;
    int32_t xDEPRECATEDSegmentStyleIndex = 0;  // the document's route-level style is discarded
    bool mUseFirstModelCameraAttachOffset = true;
    Vector3 mFirstModelCameraAttachOffset{0.f};  // worked out by play building
    std::vector<std::unique_ptr<EntityWaypoint>> mWaypoints;
    bool mVisible = true;
    // The player or ball that moves along the route; owned by the play.
    EntityBase* mRoutedEntity = nullptr;

private:
    static constexpr int32_t PlayerModelTypeStaticIndex = 1;
    static constexpr int32_t PlayerModelTypeSequenceIndex = 2;
    static constexpr int32_t RouteAnimationTypeLengthBasedIndex = 1;
    static constexpr int32_t RouteAnimationTypeTimeBasedIndex = 2;

    // A length-based (or Unknown) route that cannot move.
    bool IsStationary() const;
};

}  // namespace kelv
