#pragma once
// GameManager: the sport of the open 3D playbook. It loads the sport definition ("Game") and the
// sport configuration ("Configuration") from local storage, sets the field values in
// GameConstants, lists the model files the sport needs, hands the model pools and model sequences
// of the sport to the scene, turns the sport's static models into props and recolours player
// models with the team colours of the configuration. The documents stay until the next load
// replaces them. Main thread only.

#include "core/InitializationStep.h"
#include "core/Singleton.h"
#include "core/VString.h"
#include "platform/log/Log.h"
#include "play/EntityProp.h"
#include "play/ModelOfEntity.h"
#include "play/ModelSequenceManager.h"
#include "play/XMLConfigurationContainer.h"
#include "play/XMLGameContainer.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

class GameModelManager;
class SceneObject;
struct XMLPlaybookContainer;

class GameManager : public Singleton<GameManager> {
public:
    enum class ErrorCode {
        Success = 0,
        AssetNonExistant = 1,
        AssetNotAvailable = 2,
        UnableToAccessStorageManager = 3,
        UnableToFindFile = 4,  // never returned
        UnableToLoadFile = 5,
        None = 6,     // never returned
        Unknown = 7,  // never returned
    };

    static constexpr const char* StaticModelSetName = "Static";
    static constexpr const char* HomeColoredModelSetName = "Home";
    static constexpr const char* VisitorColoredModelSetName = "Visitor";
    static constexpr const char* OffenseTeamName = "Offense";
    static constexpr const char* DefenseTeamName = "Defense";

    // [SECTION] Loading
    // Loads both documents from the persistent data folder (encrypted or plain by the build
    // switch) and sets the field values. Reports only through the result; a failure of the
    // configuration leaves the new sport's field values in place.
    ErrorCode LoadGameFromAssetIDs(std::string_view sportAssetID, std::string_view sportConfigurationAssetID);
    // Copies the loaded sport's field values into GameConstants; nothing without a sport or its
    // Fields record.
    void SetGameConstants();
    bool HaveGameFilesBeenLoaded() const { return mGameFilesLoaded; }
    // True whenever a document is given; nothing else is checked.
    bool IsPlaybookFileCompatible(const XMLPlaybookContainer* playbookContainer) const;
    // Has no effect (the main screen calls it when it takes over).
    void ReleaseAssets() {}

    // [SECTION] The loaded documents (none before a load, or after a failed one)
    const XMLGameContainer* GetGameContainer() const { return mXMLGameContainer.get(); }
    const XMLConfigurationContainer* GetGameConfigurationContainer() const {
        return mXMLGameConfigurationContainer.get();
    }

    // [SECTION] What the scene builds from the sport
    // Unique (case-sensitive) model file base names of the model sets, the model sequences and
    // the fields, in that order; empty without a sport.
    void BuildAssetFileBaseNameList();
    // The list itself: the playbook scene removes entries from it.
    std::vector<std::string>& GetAssetFileBaseNameList() { return mAssetFileBaseNameList; }

    // A new model manager with one pool per model of the sport: the model sets (placeholder
    // allowed and mesh collider unless the set is "Static"), the model sequences (both on) and the
    // fields (pool named after the field record, no placeholder, with a collider). A name that
    // already has a pool is skipped. Without a sport the error is logged and the manager is empty.
    std::unique_ptr<GameModelManager> GenerateGameModelManager() const;
    // The same into a given manager, anything with GameModelManager's GetModelPoolByPoolName and
    // CreateModelPool.
    template <class ModelManager>
    void GenerateGameModelManager(ModelManager& manager) const;

    // The sport's model sequences; none (and the error logged) without a sport or its
    // ModelSequences record.
    std::unique_ptr<ModelSequenceManager> GenerateModelSequenceManager() const;
    // The models of every "Static" set as World props scaled by each model's uniform scale.
    std::vector<std::unique_ptr<EntityProp>> GetStaticModelsAsEntityProps() const;

    // Recolours one model instance: "Offense" takes the "Home" coloured set, "Defense" the
    // "Visitor" set. Fails silently.
    void ApplyTeamBranding(std::string_view teamName, std::string_view modelName,
                           SceneObject* modelObject) const;

    // [SECTION] Sport overview
    int GetNumPlayersPerTeam() const;
    int GetNumTeamsPerGame() const;
    // The team record names in order; none without a sport, a Teams record or any team.
    std::optional<std::vector<std::string>> GetTeams() const;

    static constexpr const char* NoXMLForModelManagerError =
        "[GameManager.GenerateGameModelManagerFromXML] Unable to hydrate GameModelManager.  There is no XML.";
    static constexpr const char* NoXMLForSequenceManagerError =
        "[GameManager.GenerateModelSequenceManager] Unable to hydrate ModelSequenceManager.  There is no "
        "XML.";

private:
    // Steps 3 and 4 of a load, for either document.
    template <class Container>
    ErrorCode LoadDocument(std::string_view assetID, std::unique_ptr<Container>& out);

    std::unique_ptr<XMLGameContainer> mXMLGameContainer;
    std::unique_ptr<XMLConfigurationContainer> mXMLGameConfigurationContainer;
    std::vector<std::string> mAssetFileBaseNameList;
    bool mGameFilesLoaded = false;
};

class GameManagerInitializationStep : public SingletonInitializationStep<GameManager> {
public:
    GameManagerInitializationStep()
        : SingletonInitializationStep("GameManagerInitializationStep", InitializationStepEnum::GameManager) {}
};

// ---- Template definitions -------------------------------------------------------------------

template <class ModelManager>
void GameManager::GenerateGameModelManager(ModelManager& manager) const {
    auto IsBlank = [](const std::optional<std::string>& text) { return !text || VString::IsBlank(*text); };
    if (!mXMLGameContainer) {
        Log::Error(NoXMLForModelManagerError);
        return;
    }
    auto addPool = [&](const std::string& poolName, const XML3DModel& model, bool standIn, bool collider) {
        if (manager.GetModelPoolByPoolName(poolName)) return;
        manager.CreateModelPool(poolName, ModelOfEntity::CreateFromXML(&model), standIn, collider);
    };
    for (const XML3DModels& set : mXMLGameContainer->m3DModels) {
        const bool isStatic = set.mName && *set.mName == StaticModelSetName;
        for (const XML3DModel& model : set.mModels) {
            if (IsBlank(model.mFileName) || IsBlank(model.mName)) continue;
            addPool(*model.mName, model, !isStatic, !isStatic);
        }
    }
    if (mXMLGameContainer->m3DModelSequences) {
        for (const XML3DModelSequence& sequence : mXMLGameContainer->m3DModelSequences->mSequences) {
            if (!sequence.mSequence) continue;
            for (const XML3DModel& model : sequence.mSequence->mModels) {
                if (IsBlank(model.mFileName) || IsBlank(model.mName)) continue;
                addPool(*model.mName, model, true, true);
            }
        }
    }
    if (mXMLGameContainer->mFields) {
        for (const XMLGameField& field : mXMLGameContainer->mFields->mFields) {
            if (!field.m3DModel || !field.m3DModel->mModel) continue;
            const XML3DModel& model = *field.m3DModel->mModel;
            if (IsBlank(model.mFileName) || IsBlank(model.mName)) continue;
            // A field without a name of its own has nothing to name its pool after.
            if (IsBlank(field.mName)) continue;
            addPool(*field.mName, model, false, true);
        }
    }
}

}  // namespace kelv
