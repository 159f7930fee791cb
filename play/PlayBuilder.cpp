/*
 * Turns a stored playbook into a play that can run: LoadPlayFile finds and reads the document, and
 * BuildPlayFromContainer makes the entities, scene objects, measurements and display children from
 * it. The steps pass results through the builder's members and through the static values of
 * VisualizationConversion, so their order matters: the field is chosen before it is measured, and
 * measured before the anchors are set. Problems with the document end the load with an error code.
 * A model that can't be found later on leaves just that entity without one.
 */
#include "play/PlayBuilder.h"

#include "core/AppEnvironment.h"
#include "core/GoLiveAndDebuggingConstants.h"
#include "core/StorageManager.h"
#include "core/VString.h"
#include "platform/bundle/SafePath.h"
#include "platform/log/Log.h"
#include "platform/physics/MeshCollider.h"
#include "platform/scene/SceneObject.h"
#include "play/AutomaticBallEventBuilder.h"
#include "play/EntityBall.h"
#include "play/EntityBallComponent.h"
#include "play/EntityBox.h"
#include "play/EntityBoxComponent.h"
#include "play/EntityFieldComponent.h"
#include "play/EntityPropComponent.h"
#include "play/EntityStaticModelComponent.h"
#include "play/EntityPlay.h"
#include "play/EntityPlayer.h"
#include "play/EntityPlayerComponent.h"
#include "play/EntityProp.h"
#include "play/EntityRoute.h"
#include "play/EntityTeam.h"
#include "play/EntityWaypoint.h"
#include "play/GameConstants.h"
#include "play/GameManager.h"
#include "play/GameModelManager.h"
#include "play/ModelSequence.h"
#include "play/ModelSequenceManager.h"
#include "play/PlayClock.h"
#include "play/PlayManager.h"
#include "play/VisualizationConversion.h"
#include "play/XMLPlaybookContainer.h"

#include <cmath>
#include <limits>

namespace kelv {

namespace {
// The component is given the entity's address, not its ownership, so the entity must stay in place
// for as long as the component uses it. The result is null when no object could be created, which
// callers check before they use it.
template <class Component, class Entity>
SceneObject* CreateSceneObjectFor(Entity& entity) {
    SceneObject* object = SceneObject::Create("");
    if (object) object->AddComponent<Component>(&entity);
    return object;
}

// Points on the edges count as inside. The minimum must not exceed the maximum on either axis, or
// no point can match.
bool Inside(const EntityBox& box, const Vector2& p) {
    return p.x >= box.m2DCoordsMin.x && p.x <= box.m2DCoordsMax.x && p.y >= box.m2DCoordsMin.y &&
           p.y <= box.m2DCoordsMax.y;
}

void ParentUnder(SceneObject* child, SceneObject* parent) {
    if (child && parent) child->GetTransform().SetParent(&parent->GetTransform(), false);
}
}  // namespace

// Defined here, where the entity types are complete: the header just forward declares them, and
// the unique_ptr members need the full types to delete what they own.
PlayBuilder::PlayBuilder() = default;
PlayBuilder::~PlayBuilder() = default;

// Returns the code it was given so that a caller can report and leave in one statement. The debug
// text callback is optional, and calling an empty std::function would throw.
PlayBuilder::LoadingErrorEnum PlayBuilder::Fail(LoadingErrorEnum code, const char* text) {
    if (mAddToDebugText) mAddToDebugText(text);
    Log::Warning(text);
    return code;
}

PlayBuilder::LoadingErrorEnum PlayBuilder::LoadPlayFile() {
    // Having no playbook chosen is answered with a code alone, without a warning in the log.
    if (VString::IsBlank(mPlaybookAssetID)) return LoadingErrorEnum::NoPlaybookDefined;
    StorageManager* storage = StorageManager::Instance();
    // A missing storage manager is treated like an unknown asset, so both end as
    // PlaybookNotAvailable.
    const std::optional<StoredAsset> asset =
        storage ? storage->GetAssetFromID(mPlaybookAssetID) : std::nullopt;
    if (!asset || !asset->GetAvailable()) {
        return Fail(LoadingErrorEnum::PlaybookNotAvailable,
                    "[PlaysSceneController.LoadPlayFile] Playbook is not available");
    }
    std::unique_ptr<XMLPlaybookContainer> playbook;
    // An asset in another kind of container leaves `playbook` null, which the compatibility check
    // below reports as PlaybookFileNotCompatibleWithSport.
    if (asset->GetLocalStorageContainer() == StoredAsset::StorageContainerEnum::StandAloneFile) {
        const std::string& localFileName = asset->GetLocalFileName();
        // The local name comes from a server identifier: only a plain name inside the data folder.
        XMLProcessingErrors::ErrorCodeEnum result = XMLProcessingErrors::ErrorCodeEnum::Unknown;
        // A refused name skips the read, `result` stays Unknown, and the load ends as
        // UnableToLoadPlaybookFile.
        if (bundle::IsSafeBaseName(localFileName)) {
            const std::string path = AppEnvironment::PersistentDataPath() + "/" + localFileName;
            // Decided at compile time, but this is not a template, so the branch that is not taken
            // must still compile.
            if constexpr (GoLiveAndDebuggingConstants::LocalStorageEncryptionEnabled) {
                result = XMLPlaybookContainer::LoadFromEncryptedFile(path, playbook);
            } else {
                result = XMLPlaybookContainer::LoadFromFile(path, playbook);
            }
        }
        if (result != XMLProcessingErrors::ErrorCodeEnum::Success || !playbook) {
            return Fail(LoadingErrorEnum::UnableToLoadPlaybookFile,
                        "[PlaysSceneController.LoadPlayFile] Unable to load the play file");
        }
    }
    GameManager* game = GameManager::Instance();
    if (!playbook || !game || !game->IsPlaybookFileCompatible(playbook.get())) {
        return Fail(LoadingErrorEnum::PlaybookFileNotCompatibleWithSport,
                    "[PlaysSceneController.LoadPlayFile] The play file is not compatible with the game file");
    }
    return BuildPlayFromContainer(*playbook);
}

// Works on the first play of the first page; further pages and plays are not read. The play is
// made before the scene objects because they are bound to its entities.
PlayBuilder::LoadingErrorEnum PlayBuilder::BuildPlayFromContainer(const XMLPlaybookContainer& playbook) {
    if (!playbook.mPages || playbook.mPages->mPages.empty()) {
        return Fail(LoadingErrorEnum::PlaybookIsEmpty,
                    "[PlaysSceneController.LoadPlayFile] PlaybookXML has no pages");
    }
    const XMLEntityPage& page = playbook.mPages->mPages.front();
    if (!page.mPlays || page.mPlays->mPlays.empty()) {
        return Fail(LoadingErrorEnum::PlaybookHasNoPlays,
                    "[PlaysSceneController.LoadPlayFile] PageXML[0] has no plays");
    }
    std::string error;
    // An earlier play is replaced here even when the new record is refused, which leaves
    // `mEntityPlay` null.
    mEntityPlay = EntityPlay::CreateFromXML(&page.mPlays->mPlays.front(), &error);
    if (!mEntityPlay) {
        // A play missing an element its entities cannot do without is refused like an unreadable file.
        return Fail(LoadingErrorEnum::UnableToLoadPlaybookFile,
                    "[PlaysSceneController.LoadPlayFile] Unable to load the play file");
    }
    if (!mPlayManager) mPlayManager = std::make_unique<PlayManager>();

    // The field object is made from the play's own box, before AssignFieldToPlay may swap in a
    // copy of a page box. The measuring steps further down then work with the swapped box.
    BuildModelsInPlay();
    BuildFieldsInPlay();
    BuildStaticModelsInGame();
    mPlayManager->SetContainer(mPlayContainer.Get());

    // Rebuilt for each load. Boxes that don't show field markings are not candidates, and a record
    // that gives no box is left out.
    mPotentialEntityFieldBoxList.clear();
    if (page.mBoxes) {
        for (const XMLEntityBox& record : page.mBoxes->mBoxes) {
            if (!record.mShowFieldMarkings) continue;
            if (auto box = EntityBox::CreateFromXML(&record))
                mPotentialEntityFieldBoxList.push_back(std::move(box));
        }
    }
    // Passing null for an empty list makes the call return at once, so the play keeps the field it
    // came with.
    AssignFieldToPlay(mEntityPlay.get(),
                      mPotentialEntityFieldBoxList.empty() ? nullptr : &mPotentialEntityFieldBoxList);

    // CalculatePlayAnchorLocation reads the centre from the first call and `mHaveField`, the field
    // size and the starting position from the second, so it has to come last.
    CalculateCenterOfPlay();
    ConfigurePlayFieldCoordinates();
    CalculatePlayAnchorLocation();

    // Half a second is added after the last movement: a play of 12 s runs for 12.5 s.
    mPlayDurationInSeconds = mEntityPlay->GetDurationInSeconds() + 0.5f;

    if (mPlayControlsController) {
        mPlayControlsController->SetPlayName(mEntityPlay->mName);
        mPlayControlsController->SetAnimationLength(mPlayDurationInSeconds);
        mPlayControlsController->SetAnimationState(PlayControlsInterface::AnimationStateEnum::Stopped);
        mPlayControlsController->SetCurrentPlayTimeInSeconds(0.f);
    }
    // Set apart from the bar, so that time starts at zero even when there is no bar.
    PlayClock::SetCurrentPlayTimeInSeconds(0.f);

    PreProcessAnimations();

    // Trails have to exist before they can be hidden, so the display children are made first.
    BuildThreeDFeatures();
    if (mApplyThreeDFeatureSettings) mApplyThreeDFeatureSettings();
    mPlayManager->HideAllObjectTrails();

    if (mPlayControlsController) mPlayControlsController->SetAudioToPlay(mPlaybookSupportingAssetID);
    return LoadingErrorEnum::None;
}

void PlayBuilder::BuildModelsInPlay() {
    if (!mEntityPlay) return;
    BuildTeamsInPlay(mEntityPlay->mTeams);
    BuildBallsInPlay(mEntityPlay->mBalls);
    BuildPropsInPlay(mEntityPlay->mProps);
}

// Each player gets a scene object, and the model instance is hung under it as a child. The object
// stands for the player, so the model can be absent without the player dropping out of the team.
void PlayBuilder::BuildTeamsInPlay(std::vector<std::unique_ptr<EntityTeam>>& teams) {
    if (!mPlayManager || !mGameModelManager) return;
    for (auto& team : teams) {
        PlayTeam* playTeam = mPlayManager->AddTeam(team->mName);
        for (auto& player : team->mPlayers) {
            SceneObject* object = CreateSceneObjectFor<EntityPlayerComponent>(*player);
            // Added before the model is looked up, so a player without a model still belongs to
            // the team and can get a highlight, trail and route in BuildThreeDFeatures.
            playTeam->AddPlayer(player->mName, object);
            bool needsFix = false;
            SceneObject* instance =
                mGameModelManager->GetModelInstanceByModelName(player->m3DModelName, needsFix);
            if (!instance || !object) {
                Log::Warning(
                    Format("[PlaysSceneController.BuildTeamsInPlay] Unable to create player from XML [{0}]",
                           player->mName));
                continue;
            }
            player->mActiveModel = instance->GetRef();
            player->mGameModelManager = mGameModelManager;
            ParentUnder(instance, object);
            // `needsFix` is filled in by the model manager; the collider and emissive colour are
            // handled just for instances it marks.
            if (!needsFix) continue;
            if (auto* component = object->GetComponent<EntityPlayerComponent>()) {
                component->RegisterAndFixMeshCollider(instance->GetComponent<MeshCollider>());
                component->RegisterAndFixEmissiveColor(instance);
            } else {
                Log::Warning(Format("[PlaysSceneController.BuildTeamsInPlay] No EntityPlayerComponent [{0}]",
                                    player->mName));
            }
        }
    }
}

// Follows the same path as the players, but a ball without a model is passed over without a
// warning and the ball isn't given the model manager.
void PlayBuilder::BuildBallsInPlay(std::vector<std::unique_ptr<EntityBall>>& balls) {
    if (!mPlayManager || !mGameModelManager) return;
    for (auto& ball : balls) {
        SceneObject* object = CreateSceneObjectFor<EntityBallComponent>(*ball);
        mPlayManager->AddBall(ball->mName, object);
        bool needsFix = false;
        SceneObject* instance = mGameModelManager->GetModelInstanceByModelName(ball->m3DModelName, needsFix);
        if (!instance || !object) continue;
        ball->mActiveModel = instance->GetRef();
        ParentUnder(instance, object);
        if (!needsFix) continue;
        if (auto* component = object->GetComponent<EntityBallComponent>()) {
            component->RegisterAndFixMeshCollider(instance->GetComponent<MeshCollider>());
            component->RegisterAndFixEmissiveColor(instance);
        } else {
            Log::Warning(
                Format("[PlaysSceneController.BuildModelsInPlay] No EntityBallComponent [{0}]", ball->mName));
        }
    }
}

// Unlike players and balls, props have their emissive colour registered whatever `needsFix` says,
// and no mesh collider.
void PlayBuilder::BuildPropsInPlay(std::vector<std::unique_ptr<EntityProp>>& props) {
    if (!mPlayManager || !mGameModelManager) return;
    for (auto& prop : props) {
        SceneObject* object = CreateSceneObjectFor<EntityPropComponent>(*prop);
        mPlayManager->AddProp(prop->mName, object);
        bool needsFix = false;
        SceneObject* instance = mGameModelManager->GetModelInstanceByModelName(prop->m3DModelName, needsFix);
        if (!instance || !object) continue;
        prop->mActiveModel = instance->GetRef();
        ParentUnder(instance, object);
        if (auto* component = object->GetComponent<EntityPropComponent>())
            component->RegisterAndFixEmissiveColor(instance);
    }
}

// The play's field box gets a scene object with two roles: the box component binds it to the
// entity, and the field component marks it as the displayed field. It is registered as a static
// model, and stays registered when no instance is found for it.
void PlayBuilder::BuildFieldsInPlay() {
    if (!mGameModelManager || !mEntityPlay || !mPlayManager || !mEntityPlay->mField) return;
    EntityBox& box = *mEntityPlay->mField;
    SceneObject* object = CreateSceneObjectFor<EntityBoxComponent>(box);
    if (!object) return;
    // Looked up first because adding the box component may already have brought one along; a
    // second one is not wanted.
    auto* field = object->GetComponent<EntityFieldComponent>();
    if (!field) field = object->AddComponent<EntityFieldComponent>();
    if (field) field->mIsDisplayedField = true;
    mPlayManager->AddStaticModel(box.mName, object);
    bool needsFix = false;
    // Looked up by pool name, using the box's field markings, where the other entities look up by
    // model name.
    SceneObject* instance = mGameModelManager->GetModelInstanceByPoolName(box.mFieldMarkingsName, needsFix);
    if (!instance) return;
    box.mActiveModel = instance->GetRef();
    ParentUnder(instance, object);
    if (needsFix && field) {
        field->RegisterAndFixEmissiveColor(instance);
        field->RegisterAndFixMeshCollider(instance->GetComponent<MeshCollider>());
    }
}

// These props come from the loaded sport, not from the playbook, so no play owns them.
// `mEntityPropList` keeps them alive because the components made here are bound to them. Without a
// game manager the list is empty and nothing is built.
void PlayBuilder::BuildStaticModelsInGame() {
    if (!mGameModelManager || !mPlayManager) return;
    GameManager* game = GameManager::Instance();
    mEntityPropList =
        game ? game->GetStaticModelsAsEntityProps() : std::vector<std::unique_ptr<EntityProp>>();
    for (auto& prop : mEntityPropList) {
        SceneObject* object = CreateSceneObjectFor<EntityPropComponent>(*prop);
        mPlayManager->AddStaticModel(prop->mName, object);
        bool needsFix = false;
        SceneObject* instance = mGameModelManager->GetModelInstanceByModelName(prop->m3DModelName, needsFix);
        if (!instance || !object) continue;
        prop->mActiveModel = instance->GetRef();
        ParentUnder(instance, object);
        if (auto* component = object->GetComponent<EntityPropComponent>())
            component->RegisterAndFixEmissiveColor(instance);
    }
}

// Goes through the boxes in list order and takes the first that holds a matching player: one of
// any kind with exact positioning, otherwise one marked as centre of play. If the centre player
// stands in the second of three boxes, that box is taken even when the first holds other players.
// With no match the play's field stays as it is.
void PlayBuilder::AssignFieldToPlay(EntityPlay* play, const std::vector<std::unique_ptr<EntityBox>>* fields) {
    if (!play || !fields || play->mTeams.empty()) return;
    const bool exact = GameConstants::mUseExactPositioning;
    for (const auto& box : *fields) {
        for (const auto& team : play->mTeams) {
            for (const auto& player : team->mPlayers) {
                if (!exact && !player->mIsCenterOfPlay) continue;
                if (!Inside(*box, player->m2DVisualPosition)) continue;
                // The field object is bound to the play's own box; keep it alive.
                if (play->mField && !mOriginalField) mOriginalField = std::move(play->mField);
                // A copy, so the candidate list keeps its own box and the play owns its field
                // alone.
                play->mField = std::make_unique<EntityBox>(*box);
                return;
            }
        }
    }
}

// Gives the middle of the rectangle around all players, not their average: x positions 0, 1 and 10
// give 5, where an average would give about 3.67. A crowd on one side therefore doesn't pull the
// centre over. Without players the result is false and the centre is (0, 0).
bool PlayBuilder::GetCenterOfAllPlayers(const EntityPlay* play, Vector2& center) {
    center = Vector2(0.f);
    if (!play) return false;
    bool any = false;
    Vector2 lo(0.f), hi(0.f);
    for (const auto& team : play->mTeams) {
        for (const auto& player : team->mPlayers) {
            const Vector2& p = player->m2DVisualPosition;
            if (!any) {
                // The first player seeds both corners. Starting from zero would pull the origin
                // in: players from 10 to 20 would give 10 instead of 15.
                lo = hi = p;
                any = true;
            } else {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        }
    }
    if (any) center = (lo + hi) * 0.5f;
    return any;
}

// The first player marked as centre wins, in team and then player order. Without one, the middle
// of all players is used, which also settles the answer for a null play.
bool PlayBuilder::GetPositionOfCenter(const EntityPlay* play, Vector2& center) {
    if (play) {
        for (const auto& team : play->mTeams) {
            for (const auto& player : team->mPlayers) {
                if (player->mIsCenterOfPlay) {
                    center = player->m2DVisualPosition;
                    return true;
                }
            }
        }
    }
    return GetCenterOfAllPlayers(play, center);
}

// The return values can be ignored: with no players at all, GetCenterOfAllPlayers has already set
// the centre to (0, 0).
void PlayBuilder::CalculateCenterOfPlay() {
    if (GameConstants::mUseExactPositioning) {
        GetCenterOfAllPlayers(mEntityPlay.get(), mCenterOfPlay);
    } else {
        GetPositionOfCenter(mEntityPlay.get(), mCenterOfPlay);
    }
}

// `position` is written just when a player is found, so a false result leaves the caller's value
// untouched.
bool PlayBuilder::GetPositionOfAnyPlayerInField(const EntityPlay* play, const EntityBox* field,
                                                Vector2& position) {
    if (!play || !field) return false;
    for (const auto& team : play->mTeams) {
        for (const auto& player : team->mPlayers) {
            if (Inside(*field, player->m2DVisualPosition)) {
                position = player->m2DVisualPosition;
                return true;
            }
        }
    }
    return false;
}

// A centre player standing outside the box doesn't count; the first player inside it is then used
// instead.
bool PlayBuilder::GetPositionOfCenterPlayerInField(const EntityPlay* play, const EntityBox* field,
                                                   Vector2& position) {
    if (!play || !field) return false;
    for (const auto& team : play->mTeams) {
        for (const auto& player : team->mPlayers) {
            if (player->mIsCenterOfPlay && Inside(*field, player->m2DVisualPosition)) {
                position = player->m2DVisualPosition;
                return true;
            }
        }
    }
    return GetPositionOfAnyPlayerInField(play, field, position);
}

// Works out where the play starts on the field, as fractions of its width and length, and how
// large the field is in 2D units. The neutral values are set first, so each early return leaves
// `mHaveField` false and a size of zero, which CalculatePlayAnchorLocation answers with its
// defaults.
void PlayBuilder::ConfigurePlayFieldCoordinates() {
    mHaveField = false;
    mFieldStartingPosition = Vector2(0.5f, 0.5f);
    mFieldSize = Vector2(0.f);
    if (!mEntityPlay || !mEntityPlay->mField) return;
    const EntityBox& box = *mEntityPlay->mField;
    // For a float, min() is the smallest positive normal value, not the most negative one, so
    // these tests turn away widths and lengths that are practically zero before they are divided
    // by.
    constexpr float tiny = std::numeric_limits<float>::min();
    const float widthFt = GameConstants::mFieldWidthInFeet;
    const float lengthFt = GameConstants::mFieldLengthInFeet;
    // The length is a divisor below as much as the width is.
    if (std::fabs(widthFt) <= tiny || std::fabs(lengthFt) <= tiny) return;
    const float w = std::fabs(box.m2DCoordsMax.x - box.m2DCoordsMin.x);
    if (w <= tiny) return;
    Vector2 position(0.f);
    const bool found = GameConstants::mUseExactPositioning
                           ? GetPositionOfAnyPlayerInField(mEntityPlay.get(), &box, position)
                           : GetPositionOfCenterPlayerInField(mEntityPlay.get(), &box, position);
    if (!found) return;
    mHaveField = true;
    // The length follows from the real proportions, not from the box's own height: a box 160 units
    // wide on a field of 160 by 360 ft gives a length of 360 units.
    mFieldSize = Vector2(w, w * lengthFt / widthFt);
    // The share of the width to the left of the player: with a box from 100 to 300 and a player at
    // 150 it is 50 / 200 = 0.25.
    mFieldStartingPosition.x = (position.x - box.m2DCoordsMin.x) / w;
    mFieldStartingPosition.y = GameConstants::mFieldEndzoneLengthInFeet / lengthFt +
                               static_cast<float>(box.mFieldStartingYardline) * 3.f / lengthFt;
}

// Publishes the mapping from 2D to 3D in static values of VisualizationConversion, so it holds for
// all code that converts positions, and a later build overwrites it. It needs the centre and the
// field measurements of the current play.
void PlayBuilder::CalculatePlayAnchorLocation() {
    if (!mEntityPlay) return;
    if (GameConstants::mUseExactPositioning) {
        if (mHaveField && mEntityPlay->mField) {
            // With exact positioning the middle of the box is pinned to the field origin, so
            // players keep their drawn places relative to the field. Without a measured field, the
            // middle of the players takes that role.
            VisualizationConversion::mAnchorCenterOfPlay =
                (mEntityPlay->mField->m2DCoordsMin + mEntityPlay->mField->m2DCoordsMax) * 0.5f;
        } else {
            VisualizationConversion::mAnchorCenterOfPlay = mCenterOfPlay;
        }
        VisualizationConversion::mAnchorFieldStartingPosition = Vector2(0.f);
    } else {
        // The starting position is a fraction, so it is multiplied by the full size in metres and
        // then shifted by the half-size constant. The centre of play is pinned to that spot.
        VisualizationConversion::mAnchorFieldStartingPosition =
            Vector2(GameConstants::mFieldHalfWidthInMeters +
                        mFieldStartingPosition.x * GameConstants::mFieldWidthInMeters,
                    GameConstants::mFieldHalfLengthInMeters +
                        mFieldStartingPosition.y * GameConstants::mFieldLengthInMeters);
        VisualizationConversion::mAnchorCenterOfPlay = mCenterOfPlay;
    }
    // Metres per 2D unit: a field 48 m wide drawn 160 units wide gives 0.3. An unmeasured field
    // has size zero, and the default factor avoids dividing by it.
    const float f = mFieldSize.x > 0.f ? GameConstants::mFieldWidthInMeters / mFieldSize.x
                                       : VisualizationConversion::DefaultFieldGlobalSpace2DTo3DFactor;
    const float p = VisualizationConversion::mPlayerLocalSpace2DTo3DFactor;
    VisualizationConversion::mFieldGlobalSpace2DTo3DFactor = f;
    // Ground directions use the field's factor, while the third axis uses the players' own.
    VisualizationConversion::mFieldGlobalSpace2DTo3DGroundVector = Vector3(f, f, p);
    // Takes a length from field scale to player scale: with p = 0.6 and f = 0.3 it is 2. `f` must
    // not be zero.
    VisualizationConversion::mFieldToPlayerSpace2DTo3DFactor = p / f;
}

// Sequences are linked first because the camera step samples the routes, and a sampled waypoint
// may need its sequence.
void PlayBuilder::PreProcessAnimations() {
    ValidateAndAssignModelSequences();
    PreProcessBallAnimations();
    PreProcessCameraAttachOffsets();
}

// Resolves the sequence names on the players' waypoints to pointers once, so playing back needs no
// lookup by name. The pointers don't own anything: the sequence manager has to keep its sequences
// for as long as the play is used.
void PlayBuilder::ValidateAndAssignModelSequences() {
    if (!mEntityPlay) return;
    for (auto& team : mEntityPlay->mTeams) {
        for (auto& player : team->mPlayers) {
            EntityRoute* route = player->GetRoute();
            if (!route) continue;
            for (auto& waypoint : route->mWaypoints) {
                if (waypoint->mModelType != EntityWaypoint::ModelTypeEnum::Sequence) continue;
                // Assigned even when nothing is found, so a waypoint doesn't keep a link from an
                // earlier pass.
                waypoint->mModelSequence =
                    mModelSequenceManager
                        ? mModelSequenceManager->GetModelSequenceByName(waypoint->m3DModelSequenceName)
                        : nullptr;
            }
        }
    }
}

// The event builder gets a lookup function in place of the model manager. It captures a copy of
// the pointer, not the builder, and answers null for an unknown model or a missing manager.
void PlayBuilder::PreProcessBallAnimations() {
    GameModelManager* models = mGameModelManager;
    AutomaticBallEventBuilder::PreProcessBallAnimations(mEntityPlay.get(), [models](const std::string& name) {
        GameModelPool* pool = models ? models->GetModelPoolByModelName(name) : nullptr;
        return pool ? static_cast<const ModelOfEntity*>(pool->ModelData.get()) : nullptr;
    });
}

// For routes that ask for it, stores the camera offset of whatever the player shows at time zero,
// so that later model changes along the route don't alter it.
void PlayBuilder::PreProcessCameraAttachOffsets() {
    if (!mEntityPlay) return;
    for (auto& team : mEntityPlay->mTeams) {
        for (auto& player : team->mPlayers) {
            EntityRoute* route = player->GetRoute();
            if (!route || !route->mUseFirstModelCameraAttachOffset) continue;
            Vector3 position(0.f), sequenceOffset(0.f);
            float heading = 0.f;
            std::string modelName, sequenceName;
            bool fromSequence = false;
            route->GetPositionAndModelAtTime(0.f, position, heading, modelName, sequenceName, fromSequence,
                                             sequenceOffset);
            // A sequence carries its own camera offset, so no model pool is consulted.
            if (fromSequence) {
                route->mFirstModelCameraAttachOffset = sequenceOffset;
                continue;
            }
            // A blank name means the route sets no model at the start, so the player's own model
            // decides.
            const std::string& name = VString::IsBlank(modelName) ? player->m3DModelName : modelName;
            GameModelPool* pool =
                mGameModelManager ? mGameModelManager->GetModelPoolByModelName(name) : nullptr;
            // An unknown model, or a pool without data, gives a zero offset, which also replaces
            // an older value.
            route->mFirstModelCameraAttachOffset =
                pool && pool->ModelData ? pool->ModelData->mCameraAttachOffset : Vector3(0.f);
        }
    }
}

// Walks the objects registered with the play manager, not the entities, so it has to follow the
// build steps that add them. Props and static models get no such children.
void PlayBuilder::BuildThreeDFeatures() {
    if (!mPlayManager) return;
    for (const auto& team : mPlayManager->Teams()) {
        for (const auto& ref : team->Players()) {
            // The reference can be empty, for instance when no object could be created for the
            // player, so it is tested before use.
            SceneObject* object = ref.Get();
            auto* component = object ? object->GetComponent<EntityPlayerComponent>() : nullptr;
            if (!component) continue;
            component->CreateSceneObjectHighlight();
            component->CreateSceneObjectTrail();
            component->CreateSceneObjectRoute();
        }
    }
    for (const auto& ref : mPlayManager->Balls()) {
        SceneObject* object = ref.Get();
        auto* component = object ? object->GetComponent<EntityBallComponent>() : nullptr;
        if (!component) continue;
        component->CreateSceneObjectHighlight();
        component->CreateSceneObjectTrail();
        component->CreateSceneObjectRoute();
    }
}

}  // namespace kelv
