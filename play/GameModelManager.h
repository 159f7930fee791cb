#pragma once
// Pools of model instances, one per model of the loaded sport. A pool hands out instances and takes
// them back, so that a player who changes pose every frame reuses objects instead of making new ones.

#include "platform/scene/Ref.h"
#include "play/ModelOfEntity.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

class MeshRenderer;
class ModelTemplate;
class SceneObject;

class MaterialUtil {
public:
    MaterialUtil() = delete;
    // Emission off on every material of the renderer.
    static void SetEmissiveColorToOff(MeshRenderer* meshRenderer);
};

class GameModelInstance {
public:
    GameModelInstance();

    SceneObject* GetModel() const { return mModel.Get(); }
    // A new model first detaches the previous one from its parent.
    void SetModel(SceneObject* model);
    int UniqueID() const { return mUniqueID; }

    std::string ModelName;
    bool Reserved = false;
    bool MeshColliderIsFixed = false;
    bool EmissiveColorIsFixed = false;

private:
    Ref<SceneObject> mModel;
    int mUniqueID;
};

class GameModelPool {
public:
    GameModelPool();
    int UniqueID() const { return mUniqueID; }

    std::string PoolName;
    std::string ModelName;
    std::string AssetName;
    std::string AssetID;
    bool IsStandIn = false;
    bool CreateMeshCollider = false;
    bool NeedsMeshColliderFix = false;
    std::unique_ptr<ModelOfEntity> ModelData;
    std::vector<std::unique_ptr<GameModelInstance>> ModelInstances;
    // The loaded model, kept so that later instances do not parse the file again.
    std::shared_ptr<ModelTemplate> LoadedTemplate;

private:
    int mUniqueID;
};

class GameModelManager {
public:
    // Where model objects come from. Tests replace them; the defaults ask the stored-asset registry
    // and load from the model bundle or the built-in resources by the build switch.
    using ExistsFunction = std::function<bool(const std::string& assetName)>;
    using MakeFunction = std::function<SceneObject*(GameModelPool& pool)>;

    GameModelManager();
    ~GameModelManager();
    GameModelManager(const GameModelManager&) = delete;
    GameModelManager& operator=(const GameModelManager&) = delete;

    GameModelPool* CreateModelPool(const std::string& poolName, std::unique_ptr<ModelOfEntity> model,
                                   bool createStandInPoolIfModelIsNotAvailable,
                                   bool createMeshColliderIfNotPresent);
    GameModelPool* GetModelPoolByPoolName(std::string_view poolName) const;
    GameModelPool* GetModelPoolByModelName(std::string_view modelName) const;

    SceneObject* GetModelInstanceByModelName(std::string_view modelName, bool& needsMeshColliderFix);
    SceneObject* GetModelInstanceByPoolName(std::string_view poolName, bool& needsMeshColliderFix);
    SceneObject* ReserveInstanceOfModelByModelName(std::string_view modelName, bool createIfNoneAreAvailable,
                                                   bool& needsMeshColliderFix);
    SceneObject* ReserveInstanceOfModelByPoolName(std::string_view poolName, bool createIfNoneAreAvailable,
                                                  bool& needsMeshColliderFix);
    SceneObject* ReserveInstanceOfModel(GameModelPool* pool, bool createIfNoneAreAvailable,
                                        bool& needsMeshColliderFix);
    void ReleaseInstanceOfModel(std::string_view modelName, SceneObject* modelInstance,
                                bool meshColliderIsFixed);

    bool IsModelPoolAvailable(std::string_view modelName) const;
    bool IsModelPoolStandIn(std::string_view modelName) const;
    bool IsModelInstanceAvailable(std::string_view modelName) const;
    static bool DoesModelExistInAssetBundle(const std::string& fileBaseName);
    static bool DoesModelExistInResourceFolder(const std::string& fileBaseName);

    const std::vector<std::unique_ptr<GameModelPool>>& Pools() const { return mPools; }
    SceneObject* GetModelContainer() const { return mModelContainer.Get(); }

    void SetModelSource(ExistsFunction exists, MakeFunction make);

    // A model file base name that may reach a bundle lookup or a resource path: one path part of
    // plain characters.
    static bool IsSafeAssetName(std::string_view name);

private:
    SceneObject* MakeModelObject(GameModelPool& pool);
    SceneObject* MakeStandInObject();
    bool ModelExists(const std::string& assetName) const;

    Ref<SceneObject> mModelContainer;
    std::vector<std::unique_ptr<GameModelPool>> mPools;
    ExistsFunction mExists;
    MakeFunction mMake;
};

}  // namespace kelv
