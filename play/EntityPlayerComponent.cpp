/*
 * Runs a player through its play: every frame it samples the assigned route at the play clock's
 * time, writes the result into the player's live fields and poses its own transform from it. Start
 * seeds the model name and attach offsets; Update then repeats the sampling, the route line and
 * the offsets, and leaves the model swap for last. SwapModel trades the shown instance for one
 * from another pool. The tie between them is mCurrentModelName, which holds the last name taken
 * over and which Update fills when it is blank.
 */
#include "play/EntityPlayerComponent.h"

#include "core/ApplicationConstants.h"
#include "core/VMath.h"
#include "core/VString.h"
#include "platform/physics/MeshCollider.h"
#include "play/EntityPlayer.h"
#include "play/EntityRoute.h"
#include "play/EntityRouteComponent.h"
#include "play/GameManager.h"
#include "play/GameModelManager.h"
#include "play/PlayClock.h"
#include "play/VisualizationConversion.h"

namespace kelv {

using AC = ApplicationConstants;

namespace {
const EntityDisplayedComponent::DisplaySettings kPlayerDisplay{
    AC::PlayerHighlightDefaultHeightOffset, AC::PlayerRouteDefaultWidth,
    AC::PlayerRouteDefaultHeightOffset,     true,
    AC::PlayerTrailDefaultTimeToLive,       AC::PlayerTrailDefaultStartWidth,
    AC::PlayerTrailDefaultEndWidth,         AC::PlayerTrailDefaultHeightOffset};

// Sets yaw only; pitch and roll are forced to zero, so the object stays upright whatever its
// earlier rotation.
void PlaceAt(Transform& transform, const Vector3& position, float yaw) {
    transform.SetPosition(position);
    transform.SetEulerAngles(Vector3(0.f, yaw, 0.f));
}

// Accepts an empty model, and touches the object only when its own active flag differs, so calling
// it every frame does not repeat SetActive.
void SetModelActive(SceneObject* model, bool active) {
    if (model && model->IsActiveSelf() != active) model->SetActive(active);
}

void Brand(const std::string& teamName, const std::string& modelName, SceneObject* model) {
    if (GameManager* game = GameManager::Instance()) game->ApplyTeamBranding(teamName, modelName, model);
}
}  // namespace

EntityPlayerComponent::EntityPlayerComponent() : EntityDisplayedComponent(kPlayerDisplay) {}
EntityPlayerComponent::EntityPlayerComponent(EntityPlayer* player)
    : EntityDisplayedComponent(kPlayerDisplay), mEntityPlayer(player) {}

EntityBase* EntityPlayerComponent::BoundEntity() const { return mEntityPlayer; }
// Null both without a player and for a player without a route.
EntityRoute* EntityPlayerComponent::BoundRoute() const {
    return mEntityPlayer ? mEntityPlayer->GetRoute() : nullptr;
}

void EntityPlayerComponent::Start() {
    EntityPlayer* player = mEntityPlayer;
    if (!player) return;
    mCurrentModelName = player->m3DModelName;
    player->mLiveModelName = player->m3DModelName;
    if (!player->mGameModelManager) return;
    GameModelPool* pool = player->mGameModelManager->GetModelPoolByModelName(player->m3DModelName);
    if (pool && pool->ModelData) {
        // The division by the 2D-to-3D ground vector brings the model's offset into the 2D units
        // of mLivePosition. The camera offset is copied without that conversion, here and in
        // Update.
        player->mLiveBallAttachOffset = VMath::ComponentDivision(
            pool->ModelData->mBallAttachOffset, VisualizationConversion::mFieldGlobalSpace2DTo3DGroundVector);
        player->mLiveCameraAttachOffset = pool->ModelData->mCameraAttachOffset;
    } else {
        player->mLiveBallAttachOffset = Vector3(0.f);
        player->mLiveCameraAttachOffset = Vector3(0.f);
    }
}

void EntityPlayerComponent::Update() {
    EntityPlayer* player = mEntityPlayer;
    if (!player) return;
    MeshColliderFixUpdate();

    bool nameJustTakenOver = false;
    // The name is still blank when Start found no player, or when the player had no model name.
    // The flag lets SwapModel run even if the route asks for the very name just taken over.
    if (VString::IsBlank(mCurrentModelName)) {
        mCurrentModelName = player->m3DModelName;
        player->mLiveModelName = player->m3DModelName;
        nameJustTakenOver = true;
    }
    SceneObject* model = player->mActiveModel.Get();
    if (!player->mVisible) {
        // A hidden player ends its frame here: the route is not sampled, so the live position,
        // angle and offsets keep their last values and the route line is not updated.
        SetModelActive(model, false);
        return;
    }
    if (model) {
        SetModelActive(model, true);
        // Covers the instance the player already had; instances fetched later are branded in
        // SwapModel.
        if (!mInitialBrandingApplied) {
            Brand(player->mTeamName, player->mLiveModelName, model);
            mInitialBrandingApplied = true;
        }
    }

    const float t = PlayClock::CurrentPlayTimeInSeconds();
    EntityRoute* route = player->GetRoute();
    // These values stand only when there is no route. The route call resets each of its outputs
    // before it fills them.
    Vector3 position(player->m2DVisualPosition.x, player->m2DVisualPosition.y, 0.f);
    float heading = 0.f;
    std::string modelName;
    std::string sequenceName;
    bool fromSequence = false;
    Vector3 sequenceCameraOffset(0.f);
    if (route)
        route->GetPositionAndModelAtTime(t, position, heading, modelName, sequenceName, fromSequence,
                                         sequenceCameraOffset);
    player->mLivePosition = position;
    player->mLiveAngleInDegrees = heading;
    // The half turn belongs to the placed object alone: a heading of 30 is stored as 30 in
    // mLiveAngleInDegrees and shown as a yaw of 210. The sampled height goes to the live position,
    // while the transform is placed at height 0.
    PlaceAt(GetTransform(), WorldPositionOf(Vector2(position.x, position.y), 0.f), heading + 180.f);

    if (EntityRouteComponent* line = mRouteController.Get()) line->UpdateRouteDisplay(t);

    GameModelManager* models = player->mGameModelManager;
    auto poolData = [&](const std::string& name) -> const ModelOfEntity* {
        if (!models || VString::IsBlank(name)) return nullptr;
        GameModelPool* pool = models->GetModelPoolByModelName(name);
        return pool ? pool->ModelData.get() : nullptr;
    };

    player->mLiveCameraAttachOffset = Vector3(0.f);
    // Order of precedence: the route's fixed offset, then the offset of the running sequence, then
    // that of the model itself. With a route the model is the one it names now, and a blank name
    // leaves zero; without a route it is the player's own.
    if (route && route->mUseFirstModelCameraAttachOffset) {
        player->mLiveCameraAttachOffset = route->mFirstModelCameraAttachOffset;
    } else if (route && fromSequence) {
        player->mLiveCameraAttachOffset = sequenceCameraOffset;
    } else if (const ModelOfEntity* data = poolData(route ? modelName : player->m3DModelName)) {
        player->mLiveCameraAttachOffset = data->mCameraAttachOffset;
    }

    player->mLiveBallAttachOffset = Vector3(0.f);
    // Unlike the camera offset, this falls back to the player's own model when the route names
    // none.
    const std::string& ballModel = (route && !VString::IsBlank(modelName)) ? modelName : player->m3DModelName;
    if (const ModelOfEntity* data = poolData(ballModel)) {
        player->mLiveBallAttachOffset = VMath::ComponentDivision(
            data->mBallAttachOffset, VisualizationConversion::mFieldGlobalSpace2DTo3DGroundVector);
    }

    if (route && !VString::IsBlank(modelName)) SwapModel(modelName, nameJustTakenOver);
}

void EntityPlayerComponent::SwapModel(const std::string& modelName, bool nameJustTakenOver) {
    EntityPlayer* player = mEntityPlayer;
    GameModelManager* models = player->mGameModelManager;
    if (!models) return;
    if (modelName == mCurrentModelName && !nameJustTakenOver) return;
    // Tested before anything is released, so a name without a pool leaves the present model in
    // place.
    if (!models->GetModelPoolByModelName(modelName)) return;
    SceneObject* old = player->mActiveModel.Get();
    // A swap needs an instance to replace. After a failed fetch below has cleared the reference,
    // later frames stop here too.
    if (!old) return;

    // Only an instance that hangs under this component goes back to the pools. It is detached and
    // its local pose reset first, so the next user does not inherit this player's pose.
    if (old->GetTransform().GetParent() == &GetTransform()) {
        old->GetTransform().SetParent(nullptr, false);
        old->GetTransform().SetLocalPosition(Vector3(0.f));
        old->GetTransform().SetLocalRotation(Quaternion(1.f, 0.f, 0.f, 0.f));
        // m3DModelName still names the old model here, and that name is what the release is made
        // under; it must not be overwritten before this call.
        models->ReleaseInstanceOfModel(player->m3DModelName, old, true);
    }
    bool needsFix = false;
    SceneObject* fresh = models->GetModelInstanceByModelName(modelName, needsFix);
    if (!fresh) {
        // The released instance may go to another player: this one must not keep toggling it.
        player->mActiveModel.Reset();
        return;
    }
    Brand(player->mTeamName, modelName, fresh);
    fresh->GetTransform().SetParent(&GetTransform(), false);
    fresh->GetTransform().SetLocalPosition(Vector3(0.f));
    fresh->GetTransform().SetLocalRotation(Quaternion(1.f, 0.f, 0.f, 0.f));
    // Updated only once the new instance exists. m3DModelName must match mActiveModel, because the
    // next swap releases the instance under that name; mCurrentModelName stops the same swap from
    // running again next frame.
    player->m3DModelName = modelName;
    player->mActiveModel = fresh->GetRef();
    player->mLiveModelName = modelName;
    mCurrentModelName = modelName;
    if (needsFix) RegisterAndFixMeshCollider(fresh->GetComponent<MeshCollider>());
}

}  // namespace kelv
