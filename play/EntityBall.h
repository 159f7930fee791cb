#pragma once
// One ball of a play. A ball of animation type Waypoint follows a route of its own; an Automatic
// ball moves by its automatic ball events (thrown, caught, carried); any other ball stays at its 2D
// visual position.

#include "platform/math/Math.h"
#include "platform/scene/Ref.h"
#include "play/EntityBase.h"
#include "play/EntityEvent.h"
#include "play/XMLPlaybookContainer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kelv {

class EntityRoute;
class SceneObject;

class EntityBall : public EntityBase {
public:
    enum class AnimationTypeEnum { None = 0, Automatic = 1, Waypoint = 2, Unknown = 3 };
    // 1 Automatic, 2 Waypoint, anything else None.
    static AnimationTypeEnum GetAnimationTypeFromIndex(int32_t index);

    EntityBall() : EntityBase(EntityKind::Ball) {}
    EntityBall(const EntityBall&) = delete;
    EntityBall& operator=(const EntityBall&) = delete;

    // None for no record, and for a ball that lacks one of its 2D vectors, its 3D scale or a colour.
    static std::unique_ptr<EntityBall> CreateFromXML(const XMLEntityBall* record,
                                                     std::string* error = nullptr);
    // Copies every value, then decodes the animation type; false, changing nothing, when a
    // required child is missing.
    bool ApplyFromXML(const XMLEntityBall& record, std::string* error = nullptr);

    EntityRoute* GetRoute() const { return mRoute; }
    void SetRoute(EntityRoute* route) { mRoute = route; }
    void ClearRoute() { mRoute = nullptr; }

    // Appends the event and returns its index.
    int32_t AddEvent(const EntityEvent& event);
    void ClearEvents() { mAutomaticBallEvents.clear(); }
    // The ball's point and heading at play time t from its events: at its 2D visual position
    // without events; between two events as the later one interpolates; past the last, with it.
    void GetEventLocationAtTime(float t, Vector3& position, float& headingInDegrees) const;

    static Vector3 GetModelImportScaleCorrection();

    Vector2 m2DOffsetScale{0.f};
    Vector2 m2DScale{0.f};
    Vector2 m2DScaleCenter{0.f};
    Vector2 m2DTruePosition{0.f};    // the start point of automatic ball events
    Vector2 m2DVisualPosition{0.f};  // where the ball stands without route and events
    float m3DElevation = 0.f;        // added above the sampled height, in 3D units
    std::string m3DModelName;
    Vector3 m3DScale{0.f};
    Color mColor{0.f, 0.f, 0.f, 0.f};
    Color mFillColor{0.f, 0.f, 0.f, 0.f};
    bool mFeatured = false;
    int32_t mFontSize = 1;
    int32_t mSymbolIndex = 1;
    int32_t mSymbolSize = 1;
    std::string mInitials;
    std::string mName;  // unique; waypoints and targets name the ball they catch
    bool mVisible = true;
    int32_t mAnimationTypeIndex = 0;
    AnimationTypeEnum mAnimationType = AnimationTypeEnum::None;

    Ref<SceneObject> mActiveModel;
    EntityRoute* mRoute = nullptr;  // only for Waypoint balls; owned by the play
    std::vector<EntityEvent> mAutomaticBallEvents;
};

}  // namespace kelv
