#pragma once
// Builds the running play of the playbook scene from its stored playbook: the entities of the
// first play, a scene object and first model instance for every entity, the field choice, the
// values that map the play's 2D space onto the field, the duration and the display children.
// The playbook scene controller owns one and delegates its loading step to LoadPlayFile.

#include "platform/math/Math.h"
#include "platform/scene/Ref.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kelv {

class EntityBall;
class EntityBox;
class EntityPlay;
class EntityProp;
class EntityTeam;
class GameModelManager;
class ModelSequenceManager;
class PlayManager;
class SceneObject;
struct XMLPlaybookContainer;

// What the builder needs of the play-back bar; the bar may be absent.
class PlayControlsInterface {
public:
    enum class AnimationStateEnum { Stopped = 0, Playing = 1, Paused = 2 };
    virtual ~PlayControlsInterface() = default;
    virtual void SetPlayName(const std::string& name) = 0;
    virtual void SetAnimationLength(float seconds) = 0;
    virtual void SetAnimationState(AnimationStateEnum state) = 0;
    virtual void SetCurrentPlayTimeInSeconds(float seconds) = 0;
    virtual void SetAudioToPlay(const std::string& assetID) = 0;
};

class PlayBuilder {
public:
    enum class LoadingErrorEnum {
        None = 0,
        NoPlaybookDefined = 1,
        PlaybookFileNotCompatibleWithSport = 2,
        PlaybookIsEmpty = 3,
        PlaybookHasNoPlays = 4,
        PlaybookNotAvailable = 5,
        UnableToLoadPlaybookFile = 6,
        Unknown = 7,
    };

    PlayBuilder();
    ~PlayBuilder();
    PlayBuilder(const PlayBuilder&) = delete;
    PlayBuilder& operator=(const PlayBuilder&) = delete;

    LoadingErrorEnum LoadPlayFile();
    // The steps after the document is read (7 on), for a playbook already in memory.
    LoadingErrorEnum BuildPlayFromContainer(const XMLPlaybookContainer& playbook);

    void BuildModelsInPlay();
    void BuildTeamsInPlay(std::vector<std::unique_ptr<EntityTeam>>& teams);
    void BuildBallsInPlay(std::vector<std::unique_ptr<EntityBall>>& balls);
    void BuildPropsInPlay(std::vector<std::unique_ptr<EntityProp>>& props);
    void BuildFieldsInPlay();
    void BuildStaticModelsInGame();
    void AssignFieldToPlay(EntityPlay* play, const std::vector<std::unique_ptr<EntityBox>>* fields);
    void CalculateCenterOfPlay();
    static bool GetCenterOfAllPlayers(const EntityPlay* play, Vector2& center);
    static bool GetPositionOfCenter(const EntityPlay* play, Vector2& center);
    void ConfigurePlayFieldCoordinates();
    static bool GetPositionOfAnyPlayerInField(const EntityPlay* play, const EntityBox* field,
                                              Vector2& position);
    static bool GetPositionOfCenterPlayerInField(const EntityPlay* play, const EntityBox* field,
                                                 Vector2& position);
    void CalculatePlayAnchorLocation();
    void PreProcessAnimations();
    void ValidateAndAssignModelSequences();
    void PreProcessBallAnimations();
    void PreProcessCameraAttachOffsets();
    void BuildThreeDFeatures();

    // Scene fields.
    std::string mPlaybookAssetID;
    std::string mPlaybookSupportingAssetID;
    GameModelManager* mGameModelManager = nullptr;
    ModelSequenceManager* mModelSequenceManager = nullptr;
    std::unique_ptr<PlayManager> mPlayManager;
    Ref<SceneObject> mPlayContainer;
    PlayControlsInterface* mPlayControlsController = nullptr;
    std::unique_ptr<EntityPlay> mEntityPlay;
    std::vector<std::unique_ptr<EntityProp>> mEntityPropList;
    std::vector<std::unique_ptr<EntityBox>> mPotentialEntityFieldBoxList;
    // Scene objects made for the play's own field box (its record lives in mEntityPlay).
    bool mHaveField = false;
    Vector2 mFieldStartingPosition{0.5f, 0.5f};
    Vector2 mCenterOfPlay{0.f, 0.f};
    Vector2 mFieldSize{0.f, 0.f};
    float mPlayDurationInSeconds = 0.f;

    // The scene's debug text and its feature settings step.
    std::function<void(const std::string&)> mAddToDebugText;
    std::function<void()> mApplyThreeDFeatureSettings;

private:
    LoadingErrorEnum Fail(LoadingErrorEnum code, const char* text);
    // The play's own field box, kept alive while the chosen copy replaces it on the play.
    std::unique_ptr<EntityBox> mOriginalField;
};

}  // namespace kelv
