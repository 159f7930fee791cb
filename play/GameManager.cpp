/*
 * Loads a sport document and its configuration document from local storage, publishes the field
 * dimensions to GameConstants and builds lists, props and managers from what was loaded.
 * LoadGameFromAssetIDs comes first: it fills the two containers that the other methods read. Those
 * methods check for missing containers or sections and answer with an empty, null or zero result.
 * ApplyTeamBranding is the one that uses the configuration document, matching teams, models and
 * materials by exact name.
 */
#include "play/GameManager.h"

#include "core/AppEnvironment.h"
#include "core/GoLiveAndDebuggingConstants.h"
#include "core/StorageManager.h"
#include "core/VFile.h"
#include "platform/bundle/SafePath.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/SceneObject.h"
#include "play/GameConstants.h"
#include "play/GameModelManager.h"
#include "play/XMLPlaybookContainer.h"

#include <algorithm>

namespace kelv {

namespace {

// An absent value and a blank one count as the same thing for file names.
bool IsBlankText(const std::optional<std::string>& text) { return !text || VString::IsBlank(*text); }

// Adds the model file's base name unless the list has it already (exact comparison).
void AddBaseName(std::vector<std::string>& list, const XML3DModel& model) {
    if (IsBlankText(model.mFileName)) return;
    std::string baseName = VFile::GetFileNameWithoutExtension(*model.mFileName);
    // The search is linear and keeps first-seen order. Files ball.obj and ball.fbx share the one
    // entry "ball", while "Ball" would be a second entry.
    if (std::find(list.begin(), list.end(), baseName) == list.end()) list.push_back(std::move(baseName));
}

void RemoveAll(std::string& text, std::string_view part) {
    // The search resumes at the erased position because the rest of the text has moved down to it.
    // The part must not be empty: an empty match erases nothing and the loop would not end.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) {
        text.erase(at, part.size());
    }
}

// The material's name without the suffixes the engine gives copies of shared materials.
std::string StripInstanceSuffixes(std::string name) {
    // The spaced form goes first so that its space goes too. "Jersey (Instance) (Instance)"
    // becomes "Jersey"; removing the bare form first would leave trailing spaces and break the
    // exact name match.
    RemoveAll(name, " (Instance)");
    RemoveAll(name, "(Instance)");
    RemoveAll(name, " (Clone)");
    RemoveAll(name, "(Clone)");
    return name;
}

}  // namespace

template <class Container>
GameManager::ErrorCode GameManager::LoadDocument(std::string_view assetID, std::unique_ptr<Container>& out) {
    StorageManager* storage = StorageManager::Instance();
    // The first three failures return without touching the output, so a document loaded earlier
    // stays in place. The failures after them empty it.
    if (!storage) return ErrorCode::UnableToAccessStorageManager;
    const std::optional<StoredAsset> asset = storage->GetAssetFromID(assetID);
    if (!asset) return ErrorCode::AssetNonExistant;
    if (!asset->GetAvailable()) return ErrorCode::AssetNotAvailable;
    const std::string& localFileName = asset->GetLocalFileName();
    if (VString::IsBlank(localFileName)) {
        out.reset();
        return ErrorCode::AssetNonExistant;
    }
    // The local name comes from a server identifier: only a plain name inside the data folder.
    if (!bundle::IsSafeBaseName(localFileName)) {
        out.reset();
        return ErrorCode::UnableToLoadFile;
    }
    const std::string path = AppEnvironment::PersistentDataPath() + "/" + localFileName;
    XMLProcessingErrors::ErrorCodeEnum result;
    if constexpr (GoLiveAndDebuggingConstants::LocalStorageEncryptionEnabled) {
        result = Container::LoadFromEncryptedFile(path, out);
    } else {
        result = Container::LoadFromFile(path, out);
    }
    // A success code without a document also counts as a failure, so callers can rely on a
    // container after Success.
    if (result != XMLProcessingErrors::ErrorCodeEnum::Success || !out) {
        out.reset();
        return ErrorCode::UnableToLoadFile;
    }
    return ErrorCode::Success;
}

GameManager::ErrorCode GameManager::LoadGameFromAssetIDs(std::string_view sportAssetID,
                                                         std::string_view sportConfigurationAssetID) {
    // Cleared before anything can fail, so each early return leaves the game marked as not loaded.
    mGameFilesLoaded = false;
    if (!StorageManager::Instance()) return ErrorCode::UnableToAccessStorageManager;

    ErrorCode result = LoadDocument(sportAssetID, mXMLGameContainer);
    if (result != ErrorCode::Success) return result;
    // Runs before the configuration is loaded. If that second load fails, the new sport's field
    // values stay in effect while the loaded flag is false.
    SetGameConstants();

    result = LoadDocument(sportConfigurationAssetID, mXMLGameConfigurationContainer);
    if (result != ErrorCode::Success) return result;

    mGameFilesLoaded = true;
    return ErrorCode::Success;
}

void GameManager::SetGameConstants() {
    // Without field data the constants keep their current values, either the initial ones or those
    // of the sport loaded before.
    if (!mXMLGameContainer || !mXMLGameContainer->mFields) return;
    const XMLGameFields& fields = *mXMLGameContainer->mFields;
    // Feet to yards, plus half a yard: 75 feet gives just under 25.5. The half also absorbs the
    // shortfall of the rounded factor, so cutting the result to a whole number gives 25 and not
    // 24.
    GameConstants::mFieldDefaultStartingLineInYards = fields.mStartingLocationInFeet * 0.333333f + 0.5f;
    GameConstants::mFieldEndzoneLengthInFeet = fields.mEndZoneLengthInFeet;
    GameConstants::mFieldLengthInFeet = fields.mAllFieldsLengthInFeet;
    GameConstants::mFieldLengthInMeters = GameConstants::mFieldLengthInFeet * 0.3048f;
    GameConstants::mFieldWidthInFeet = fields.mAllFieldsWidthInFeet;
    GameConstants::mFieldWidthInMeters = GameConstants::mFieldWidthInFeet * 0.3048f;
    // The halves are stored negative: a width of 160 feet is 48.768 m and gives -24.384.
    GameConstants::mFieldHalfWidthInMeters = GameConstants::mFieldWidthInMeters * -0.5f;
    GameConstants::mFieldHalfLengthInMeters = GameConstants::mFieldLengthInMeters * -0.5f;
    GameConstants::mUseExactPositioning = fields.mUseExactPositioning;
    GameConstants::mUseSameDimensionsForAllFields = fields.mUseSameDimensionsForAllFields;
    // Only the first field's name is used. "Default" stands in when there are no fields or the
    // name is absent, but not when it is present and empty.
    GameConstants::mFieldDefaultMarkingsName =
        (!fields.mFields.empty() && fields.mFields.front().mName) ? *fields.mFields.front().mName : "Default";
}

bool GameManager::IsPlaybookFileCompatible(const XMLPlaybookContainer* playbookContainer) const {
    return playbookContainer != nullptr;
}

void GameManager::BuildAssetFileBaseNameList() {
    // Starts from an empty list, so names from an earlier sport do not linger. Models, sequences
    // and fields feed the same list, and a file used in several of them appears once.
    mAssetFileBaseNameList = {};
    if (!mXMLGameContainer) return;
    for (const XML3DModels& set : mXMLGameContainer->m3DModels) {
        for (const XML3DModel& model : set.mModels) AddBaseName(mAssetFileBaseNameList, model);
    }
    if (mXMLGameContainer->m3DModelSequences) {
        for (const XML3DModelSequence& sequence : mXMLGameContainer->m3DModelSequences->mSequences) {
            if (!sequence.mSequence) continue;
            for (const XML3DModel& model : sequence.mSequence->mModels)
                AddBaseName(mAssetFileBaseNameList, model);
        }
    }
    if (mXMLGameContainer->mFields) {
        for (const XMLGameField& field : mXMLGameContainer->mFields->mFields) {
            if (field.m3DModel && field.m3DModel->mModel)
                AddBaseName(mAssetFileBaseNameList, *field.m3DModel->mModel);
        }
    }
}

std::unique_ptr<GameModelManager> GameManager::GenerateGameModelManager() const {
    auto manager = std::make_unique<GameModelManager>();
    GenerateGameModelManager(*manager);
    return manager;
}

std::unique_ptr<ModelSequenceManager> GameManager::GenerateModelSequenceManager() const {
    // A missing sequence section gives null and a logged error, while a section with no records
    // gives an empty manager.
    if (!mXMLGameContainer || !mXMLGameContainer->m3DModelSequences) {
        Log::Error(NoXMLForSequenceManagerError);
        return nullptr;
    }
    auto manager = std::make_unique<ModelSequenceManager>();
    for (const XML3DModelSequence& record : mXMLGameContainer->m3DModelSequences->mSequences) {
        // A record that cannot be converted is skipped and the rest are still added.
        if (std::unique_ptr<ModelSequence> sequence = ModelSequence::CreateFromXML(&record)) {
            manager->mSequences.push_back(std::move(sequence));
        }
    }
    return manager;
}

std::vector<std::unique_ptr<EntityProp>> GameManager::GetStaticModelsAsEntityProps() const {
    std::vector<std::unique_ptr<EntityProp>> props;
    if (!mXMLGameContainer) return props;
    for (const XML3DModels& set : mXMLGameContainer->m3DModels) {
        if (!set.mName || *set.mName != StaticModelSetName || set.mModels.empty()) continue;
        for (const XML3DModel& model : set.mModels) {
            // A model without a file has nothing to show, so it is skipped even if it has a name.
            if (IsBlankText(model.mFileName)) continue;
            std::unique_ptr<EntityProp> prop = EntityProp::CreateEmptyProp();
            if (!prop) continue;
            // One factor serves all axes: 0.5 gives a 2D scale of (0.5, 0.5) and a 3D scale of
            // (0.5, 0.5, 0.5).
            const float s = model.mUniformScale;
            prop->SetPlacement(EntityProp::PlacementEnum::World);
            prop->m2DScale = Vector2(s, s);
            prop->m3DScale = Vector3(s, s, s);
            prop->mVisible = true;
            prop->mName = model.mName.value_or("");
            // The link to the model is its name in the document and not its file name; a model
            // without a name gives an empty string here.
            prop->m3DModelName = model.mName.value_or("");
            props.push_back(std::move(prop));
        }
    }
    return props;
}

void GameManager::ApplyTeamBranding(std::string_view teamName, std::string_view modelName,
                                    SceneObject* modelObject) const {
    // Branding is optional, so each missing input or unmatched name simply ends the call without
    // an error.
    if (VString::IsBlank(teamName) || VString::IsBlank(modelName) || !modelObject) return;
    if (!mXMLGameConfigurationContainer || !mXMLGameConfigurationContainer->mTeamColors) return;
    const std::vector<XML3DModels>& sets = mXMLGameConfigurationContainer->mTeamColors->mColoredModels;
    if (sets.empty()) return;

    // Offense takes the Home set and Defense the Visitor set; a team with another name keeps the
    // model's own colours.
    const char* wanted = nullptr;
    if (teamName == OffenseTeamName)
        wanted = HomeColoredModelSetName;
    else if (teamName == DefenseTeamName)
        wanted = VisitorColoredModelSetName;
    else
        return;
    auto set = std::find_if(sets.begin(), sets.end(),
                            [&](const XML3DModels& s) { return s.mName && *s.mName == wanted; });
    if (set == sets.end()) return;

    for (const XML3DModel& model : set->mModels) {
        // The loop goes on after a match, so if two records share the model's name, both are
        // applied and the later colour wins.
        if (!model.mName || *model.mName != modelName) continue;
        MeshRenderer* renderer = modelObject->GetComponent<MeshRenderer>();
        if (!renderer) return;
        const std::vector<std::shared_ptr<Material>> materials = renderer->GetMaterials();
        if (materials.empty()) return;
        // Team colours must not be washed out by a glow the model was exported with.
        MaterialUtil::SetEmissiveColorToOff(renderer);
        // Checked after the glow is switched off, so a listed model loses its glow even when it
        // has no colour records.
        if (!model.mMaterials || model.mMaterials->mMaterials.empty()) return;
        for (const std::shared_ptr<Material>& material : materials) {
            if (!material) continue;
            // The live material may carry a copy suffix that the document's original name lacks,
            // so it is stripped before the comparison.
            const std::string name = StripInstanceSuffixes(material->GetName());
            const auto& records = model.mMaterials->mMaterials;
            auto record = std::find_if(records.begin(), records.end(), [&](const XML3DMaterial& r) {
                return r.mOriginalName && *r.mOriginalName == name;
            });
            // A record without a diffuse colour has no colour to give.
            if (record == records.end() || !record->mDiffuseColor) continue;
            const XMLVector4f& c = *record->mDiffuseColor;
            material->SetColor(Color(c.mX, c.mY, c.mZ, c.mW));
        }
    }
}

int GameManager::GetNumPlayersPerTeam() const {
    // Zero means that no overview is loaded, or that the document itself says zero.
    return (mXMLGameContainer && mXMLGameContainer->mOverview) ? mXMLGameContainer->mOverview->mPlayersPerTeam
                                                               : 0;
}

int GameManager::GetNumTeamsPerGame() const {
    return (mXMLGameContainer && mXMLGameContainer->mOverview) ? mXMLGameContainer->mOverview->mTeamsPerGame
                                                               : 0;
}

std::optional<std::vector<std::string>> GameManager::GetTeams() const {
    // No document, no team section and an empty list all give nullopt, so a returned list has at
    // least one name.
    if (!mXMLGameContainer || !mXMLGameContainer->mTeams || mXMLGameContainer->mTeams->mTeams.empty()) {
        return std::nullopt;
    }
    // A team without a name still adds an empty string, which keeps positions in line with the
    // document's teams.
    std::vector<std::string> names;
    for (const XMLGameTeam& team : mXMLGameContainer->mTeams->mTeams)
        names.push_back(team.mName.value_or(""));
    return names;
}

}  // namespace kelv
