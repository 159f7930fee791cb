/*
 * Creates pools of scene objects for models and lends the objects out by reservation. A pool is
 * created once per pool name, with its asset checked at that moment; objects are made later, when
 * a reservation finds no free one and creation is allowed. Model-name and pool-name requests both
 * end in ReserveInstanceOfModel, which reuses an idle instance or builds a new one through
 * MakeModelObject. A caller gives the object back with ReleaseInstanceOfModel, which parks it
 * under an inactive container and records whether its mesh collider has been corrected, so that
 * the next reservation can report it.
 */
#include "play/GameModelManager.h"

#include "core/AppEnvironment.h"
#include "core/AssetBundleManager.h"
#include "core/GoLiveAndDebuggingConstants.h"
#include "core/StorageManager.h"
#include "core/VFile.h"
#include "core/VString.h"
#include "platform/bundle/Resources.h"
#include "platform/log/Log.h"
#include "platform/physics/MeshCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ModelLoader.h"
#include "platform/render/ModelTemplate.h"
#include "platform/render/Primitives.h"
#include "platform/scene/SceneObject.h"
#include "play/VisualizationConversion.h"

#include <atomic>

namespace kelv {

namespace {
// Pre-increment hands out the numbers, so with a start of 1 the first ID is 2. Instances and pools
// count separately, so an instance and a pool can have the same ID.
std::atomic<int> gInstanceCounter{1};
std::atomic<int> gPoolCounter{1};
constexpr const char* kModelResourcePrefix = "Plays/Models/";
}  // namespace

// Works on the renderer's shared materials, so other renderers that use the same materials lose
// their emission too. Null renderers and empty material slots are skipped.
void MaterialUtil::SetEmissiveColorToOff(MeshRenderer* meshRenderer) {
    if (!meshRenderer) return;
    for (const auto& material : meshRenderer->GetSharedMaterials()) {
        if (!material) continue;
        material->DisableKeyword("_EMISSION");
        material->SetGlobalIlluminationFlags(GlobalIlluminationFlags::EmissiveIsBlack);
        material->SetColor(MaterialProperty::EmissionColor, Colors::Black);
    }
}

GameModelInstance::GameModelInstance() : mUniqueID(++gInstanceCounter) {}

void GameModelInstance::SetModel(SceneObject* model) {
    // Setting the same object again leaves its parent alone; only a different object, or null,
    // detaches the old one.
    if (SceneObject* previous = mModel.Get(); previous && previous != model) {
        previous->GetTransform().SetParent(nullptr);
    }
    mModel = model ? model->GetRef() : Ref<SceneObject>();
}

GameModelPool::GameModelPool() : mUniqueID(++gPoolCounter) {}

// The container starts inactive and holds released instances. If it can't be created, the
// reference stays empty and released objects keep their current parent.
GameModelManager::GameModelManager() {
    if (SceneObject* container = SceneObject::Create("GMMAvailableModels")) {
        container->SetActive(false);
        mModelContainer = container->GetRef();
    }
}

GameModelManager::~GameModelManager() = default;

// Separators such as '/', '\' and ':' are refused, as are bytes outside ASCII and names over 200
// bytes. Dots are allowed inside a name, so "ball.v2" passes while ".." and "models/ball" do not.
bool GameModelManager::IsSafeAssetName(std::string_view name) {
    if (name.empty() || name.size() > 200 || name == "." || name == "..") return false;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-' || c == '.' || c == ' ';
        if (!plain) return false;
    }
    return true;
}

void GameModelManager::SetModelSource(ExistsFunction exists, MakeFunction make) {
    mExists = std::move(exists);
    mMake = std::move(make);
}

bool GameModelManager::DoesModelExistInAssetBundle(const std::string& fileBaseName) {
    StorageManager* storage = StorageManager::Instance();
    return storage &&
           storage->IsAssetAvailableInAssetBundle(fileBaseName, StoredAsset::FileFormatEnum::PlaybookModel);
}

bool GameModelManager::DoesModelExistInResourceFolder(const std::string& fileBaseName) {
    StorageManager* storage = StorageManager::Instance();
    return storage && storage->IsAssetAvailableInResourceFolder(fileBaseName,
                                                                StoredAsset::FileFormatEnum::PlaybookModel);
}

bool GameModelManager::ModelExists(const std::string& assetName) const {
    // A name from a downloaded sport never reaches a lookup unless it is one plain path part.
    if (!IsSafeAssetName(assetName)) return false;
    // The name check above comes first, so a replacement function also sees only names that passed
    // it.
    if (mExists) return mExists(assetName);
    if (GoLiveAndDebuggingConstants::LoadAssetBundlesInsteadOfResouces)
        return DoesModelExistInAssetBundle(assetName);
    return DoesModelExistInResourceFolder(assetName);
}

GameModelPool* GameModelManager::CreateModelPool(const std::string& poolName,
                                                 std::unique_ptr<ModelOfEntity> model,
                                                 bool createStandInPoolIfModelIsNotAvailable,
                                                 bool createMeshColliderIfNotPresent) {
    // Takes ownership of the model in every case. When the pool name is already taken, the
    // existing pool is returned unchanged and the new model data and flags are dropped.
    if (!model || VString::IsBlank(poolName)) return nullptr;
    if (GameModelPool* existing = GetModelPoolByPoolName(poolName)) return existing;

    auto pool = std::make_unique<GameModelPool>();
    pool->AssetName = VFile::GetFileNameWithoutExtension(model->mFileName);
    pool->ModelName = model->mName;
    pool->CreateMeshCollider = createMeshColliderIfNotPresent;
    pool->NeedsMeshColliderFix = createMeshColliderIfNotPresent;
    if (ModelExists(pool->AssetName)) {
        pool->ModelData = std::move(model);
    } else {
        if (!createStandInPoolIfModelIsNotAvailable) return nullptr;
        pool->IsStandIn = true;
        pool->ModelData = std::make_unique<ModelOfEntity>();
    }
    pool->PoolName = poolName;
    // The list owns pools through pointers, so a returned pool address stays valid when the vector
    // grows.
    mPools.push_back(std::move(pool));
    return mPools.back().get();
}

GameModelPool* GameModelManager::GetModelPoolByPoolName(std::string_view poolName) const {
    if (VString::IsBlank(poolName)) return nullptr;
    for (const auto& pool : mPools) {
        if (pool->PoolName == poolName) return pool.get();
    }
    return nullptr;
}

// Only pool names are kept unique; when pools share a model name, the one created first wins. The
// two names may differ: a pool "Main Field" for model "Turf" is found here by "Turf" and by
// GetModelPoolByPoolName as "Main Field".
GameModelPool* GameModelManager::GetModelPoolByModelName(std::string_view modelName) const {
    if (VString::IsBlank(modelName)) return nullptr;
    for (const auto& pool : mPools) {
        if (pool->ModelName == modelName) return pool.get();
    }
    return nullptr;
}

SceneObject* GameModelManager::GetModelInstanceByModelName(std::string_view modelName,
                                                           bool& needsMeshColliderFix) {
    return ReserveInstanceOfModelByModelName(modelName, true, needsMeshColliderFix);
}

SceneObject* GameModelManager::GetModelInstanceByPoolName(std::string_view poolName,
                                                          bool& needsMeshColliderFix) {
    return ReserveInstanceOfModelByPoolName(poolName, true, needsMeshColliderFix);
}

SceneObject* GameModelManager::ReserveInstanceOfModelByModelName(std::string_view modelName,
                                                                 bool createIfNoneAreAvailable,
                                                                 bool& needsMeshColliderFix) {
    // Cleared before the lookup so that the caller gets a defined value even when no pool is
    // found.
    needsMeshColliderFix = false;
    GameModelPool* pool = GetModelPoolByModelName(modelName);
    return pool ? ReserveInstanceOfModel(pool, createIfNoneAreAvailable, needsMeshColliderFix) : nullptr;
}

SceneObject* GameModelManager::ReserveInstanceOfModelByPoolName(std::string_view poolName,
                                                                bool createIfNoneAreAvailable,
                                                                bool& needsMeshColliderFix) {
    needsMeshColliderFix = false;
    GameModelPool* pool = GetModelPoolByPoolName(poolName);
    return pool ? ReserveInstanceOfModel(pool, createIfNoneAreAvailable, needsMeshColliderFix) : nullptr;
}

// The cylinder gets its own scale here and does not go through the import scale that
// MakeModelObject applies to real models.
SceneObject* GameModelManager::MakeStandInObject() {
    SceneObject* object = Primitives::CreateObject(PrimitiveType::Cylinder);
    if (!object) {
        Log::Error("[GameModelManager.ReserveStandInInstanceOfModel] Unable to Instantiate stand-in model");
        return nullptr;
    }
    object->GetTransform().SetLocalScale(VisualizationConversion::StandInGameModelScale);
    return object;
}

// Returns a new, unreserved object that is not yet in the pool; ReserveInstanceOfModel records it.
// Null means that loading or instantiation failed.
SceneObject* GameModelManager::MakeModelObject(GameModelPool& pool) {
    if (pool.IsStandIn) return MakeStandInObject();
    SceneObject* object = nullptr;
    if (mMake) {
        object = mMake(pool);
    } else {
        // The file is loaded for the first instance only; later ones are instantiated from the
        // kept template.
        if (!pool.LoadedTemplate) {
            std::string message;
            ModelLoadResult result = ModelLoadResult::NotFound;
            if (GoLiveAndDebuggingConstants::LoadAssetBundlesInsteadOfResouces) {
                AssetBundleManager* bundles = AssetBundleManager::Instance();
                auto bundle =
                    bundles
                        ? bundles->GetAssetBundle(AssetBundleManager::BundleTypeEnum::CompleteModelCollection)
                        : AssetBundleManager::BundleRef();
                if (!bundle) {
                    Log::Error("[GameModelManager.ReserveInstanceOfModel] Unable to load asset bundle");
                    return nullptr;
                }
                if (auto asset = bundle->LoadAsset(pool.AssetName)) {
                    result = ModelLoader::LoadAsset(*asset, pool.LoadedTemplate, message);
                }
            } else {
                bundle::Resources resources(AppEnvironment::ResourcesPath());
                result = ModelLoader::LoadResource(resources, kModelResourcePrefix + pool.AssetName,
                                                   pool.LoadedTemplate, message);
            }
            if (result != ModelLoadResult::Ok || !pool.LoadedTemplate) {
                Log::Error(
                    Format("[GameModelManager.ReserveInstanceOfModel] Unable to load model [{0}] [{1}]",
                           pool.AssetName, ModelLoadResultName(result)));
                // Dropping the template makes the next request load again instead of instantiating
                // from a failed result.
                pool.LoadedTemplate.reset();
                return nullptr;
            }
        }
        object = pool.LoadedTemplate->Instantiate();
    }
    if (!object) {
        Log::Error(Format("[GameModelManager.ReserveInstanceOfModel] Unable to Instantiate model [{0}]",
                          pool.AssetName));
        return nullptr;
    }
    // Applies to objects from a replacement function as well, so such a function should not scale
    // them for import itself.
    object->GetTransform().SetLocalScale(VisualizationConversion::mFBXModelImportScalingFactorVector);
    return object;
}

// The first idle instance in creation order is reused, otherwise a new one is made if allowed. A
// reused object is not moved out of the container, so the caller must give it a parent.
SceneObject* GameModelManager::ReserveInstanceOfModel(GameModelPool* pool, bool createIfNoneAreAvailable,
                                                      bool& needsMeshColliderFix) {
    needsMeshColliderFix = false;
    if (!pool) return nullptr;
    for (auto& instance : pool->ModelInstances) {
        SceneObject* model = instance->GetModel();
        // An instance whose object no longer exists is passed over; its entry stays in the list.
        if (instance->Reserved || !model) continue;
        instance->Reserved = true;
        // The flag depends on what the last release reported. In a pool that needs the fix, an
        // instance released with true comes back with false here, and one released with false asks
        // for the fix again.
        needsMeshColliderFix = pool->NeedsMeshColliderFix && !instance->MeshColliderIsFixed;
        return model;
    }
    if (!createIfNoneAreAvailable) return nullptr;

    SceneObject* object = MakeModelObject(*pool);
    if (!object) return nullptr;
    MeshCollider* collider = object->GetComponent<MeshCollider>();
    // A collider that came with the model is kept. An added one takes the mesh of the object's own
    // filter, or starts without a mesh when there is no filter.
    if (!collider && pool->CreateMeshCollider) {
        auto* filter = object->GetComponent<MeshFilter>();
        collider = filter ? object->AddComponent<MeshCollider>(filter->GetSharedMesh())
                          : object->AddComponent<MeshCollider>();
    }
    auto instance = std::make_unique<GameModelInstance>();
    instance->ModelName = pool->ModelName;
    instance->SetModel(object);
    instance->Reserved = true;
    pool->ModelInstances.push_back(std::move(instance));
    // A new instance can only need the fix if it has a collider to correct.
    needsMeshColliderFix = pool->NeedsMeshColliderFix && collider != nullptr;
    return object;
}

// Expects the model name, not the pool name. An object that isn't in the pool found is ignored and
// left as it is.
void GameModelManager::ReleaseInstanceOfModel(std::string_view modelName, SceneObject* modelInstance,
                                              bool meshColliderIsFixed) {
    if (VString::IsBlank(modelName) || !modelInstance) return;
    GameModelPool* pool = GetModelPoolByModelName(modelName);
    if (!pool) return;
    for (auto& instance : pool->ModelInstances) {
        if (instance->GetModel() != modelInstance) continue;
        // Parking comes before the reservation is cleared, so an instance becomes reusable only
        // once it has left the caller's hierarchy.
        if (SceneObject* container = mModelContainer.Get()) {
            modelInstance->GetTransform().SetParent(&container->GetTransform(), false);
        }
        instance->Reserved = false;
        instance->MeshColliderIsFixed = meshColliderIsFixed;
        return;
    }
}

bool GameModelManager::IsModelPoolAvailable(std::string_view modelName) const {
    return GetModelPoolByModelName(modelName) != nullptr;
}

// False for an unknown model as well as for a real one; IsModelPoolAvailable tells the two apart.
bool GameModelManager::IsModelPoolStandIn(std::string_view modelName) const {
    GameModelPool* pool = GetModelPoolByModelName(modelName);
    return pool && pool->IsStandIn;
}

// False also for a pool that has made no instance yet, although a reservation that allows creation
// could still succeed.
bool GameModelManager::IsModelInstanceAvailable(std::string_view modelName) const {
    GameModelPool* pool = GetModelPoolByModelName(modelName);
    if (!pool) return false;
    for (const auto& instance : pool->ModelInstances) {
        if (!instance->Reserved) return true;
    }
    return false;
}

}  // namespace kelv
