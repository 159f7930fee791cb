#pragma once
// One player of a play. The document gives its 2D position and model; route assignment gives it a
// route; the player component writes its live values every frame, which automatic ball events and
// the follow camera read.

#include "platform/math/Math.h"
#include "platform/scene/Ref.h"
#include "play/EntityBase.h"
#include "play/XMLPlaybookContainer.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kelv {

class EntityRoute;
class GameModelManager;
class SceneObject;

class EntityPlayer : public EntityBase {
public:
    EntityPlayer() : EntityBase(EntityKind::Player) {}
    EntityPlayer(const EntityPlayer&) = delete;
    EntityPlayer& operator=(const EntityPlayer&) = delete;

    // None for no record, and for a player that lacks one of its 2D vectors or colours (`error`
    // says which).
    static std::unique_ptr<EntityPlayer> CreateFromXML(const XMLEntityPlayer* record,
                                                       std::string* error = nullptr);
    // Copies every value; false, changing nothing, when a required child is missing.
    bool ApplyFromXML(const XMLEntityPlayer& record, std::string* error = nullptr);

    // The assigned route (owned by the play), or none.
    EntityRoute* GetRoute() const { return mRoute; }
    void SetRoute(EntityRoute* route) { mRoute = route; }
    void ClearRoute() { mRoute = nullptr; }

    // The scale correction of imported models (VisualizationConversion).
    static Vector3 GetModelImportScaleCorrection();

    // Document values; the 2D drawing values are carried and drive nothing in 3D.
    Vector2 m2DOffsetScale{0.f};
    Vector2 m2DPlayerScale{0.f};
    Vector2 m2DScaleCenter{0.f};
    Vector2 m2DTruePosition{0.f};    // carried
    Vector2 m2DVisualPosition{0.f};  // the player's 2D position
    std::string m3DModelName;        // changed when the player's model is swapped
    Color mColor{0.f, 0.f, 0.f, 0.f};
    Color mFillColor{0.f, 0.f, 0.f, 0.f};
    bool mFeatured = false;
    int32_t mFontSize = 0;
    int32_t mSymbolIndex = 0;
    int32_t mSymbolSize = 0;
    std::string mInitials;
    bool mIsCenterOfPlay = false;
    std::string mName;  // unique in the play
    bool mRunBackwards = false;
    bool mVisible = false;
    std::string mTeamName;  // set when the team is read

    // Links: the model instance that shows the player (owned by the model pools), the scene's model
    // manager, and the route.
    Ref<SceneObject> mActiveModel;
    GameModelManager* mGameModelManager = nullptr;
    EntityRoute* mRoute = nullptr;

    // Live values, written by the player component every frame (2D units; z is height).
    float mLiveAngleInDegrees = 0.f;
    Vector3 mLiveBallAttachOffset{0.f};
    Vector3 mLiveCameraAttachOffset{0.f};
    std::string mLiveModelName;
    Vector3 mLivePosition{0.f};
};

}  // namespace kelv
