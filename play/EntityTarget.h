#pragma once
// A spot of the play that a ball is thrown to: the ball arrives at `mTimeInSeconds` of play time
// after a flight of `mBallFlightTimeInSeconds`, and rests there at `mBallAttachHeight`.

#include "platform/math/Math.h"
#include "play/EntityBase.h"
#include "play/EntityWaypoint.h"
#include "play/XMLPlaybookContainer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace kelv {

class EntityPlay;

class EntityTarget : public EntityBase {
public:
    EntityTarget() : EntityBase(EntityKind::Target) {}
    // Copies every value but the play, and decodes action and trajectory again.
    EntityTarget(const EntityTarget& other);
    EntityTarget& operator=(const EntityTarget& other);
    void CopyContents(const EntityTarget& other);

    // None for no record, and for a target that lacks one of its 2D vectors or its colour.
    static std::unique_ptr<EntityTarget> CreateFromXML(const XMLEntityTarget* record,
                                                       std::string* error = nullptr);
    bool ApplyFromXML(const XMLEntityTarget& record, std::string* error = nullptr);

    // False for a blank name or an action other than Catch; else whether mBallName is exactly `ballName`.
    bool HasAutomaticBallAction(std::string_view ballName) const;
    void SetPlay(EntityPlay* play) { mPlay = play; }

    Vector2 m2DOffsetScale{0.f};
    Vector2 m2DScale{0.f};
    Vector2 m2DScaleCenter{0.f};
    Vector2 m2DTruePosition{0.f};
    Vector2 m2DVisualPosition{0.f};  // where the ball goes
    int32_t mBallActionIndex = 0;
    EntityWaypoint::BallActionTypeEnum mBallActionType = EntityWaypoint::BallActionTypeEnum::None;
    float mBallAttachHeight = 0.f;  // in the editor's height units
    float mBallFlightTimeInSeconds = 0.f;
    std::string mBallName;
    int32_t mBallTrajectoryTypeIndex = 0;
    EntityWaypoint::BallTrajectoryTypeEnum mBallTrajectoryType = EntityWaypoint::BallTrajectoryTypeEnum::None;
    Color mColor{0.f, 0.f, 0.f, 0.f};
    float mTimeInSeconds = 0.f;  // play time at which the ball arrives
    bool mVisible = true;
    EntityPlay* mPlay = nullptr;  // set by route assignment

private:
    void DecodeIndices();
};

}  // namespace kelv
