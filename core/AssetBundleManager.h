#pragma once
// AssetBundleManager: the content bundles the app ships in its read-only data folder. It loads the
// model collection at start-up (the play models the model pools build from), loads and unloads the
// bundle of one technique when the technique scene opens and closes it, and answers whether a
// bundle holds a named asset. One instance for the whole run (start-up position 4); main thread
// only.
//
// Every bundle is kept encrypted (the build switch UseEncryptedAssetBundles): a container bundle
// named after its file holds one Text asset whose bytes are the real bundle, encrypted under the
// content-bundle key (platform/bundle/EncryptedContainer.h).
//
//   bundle                 container file                  its text asset              plain file
//   model collection       "playmodelsandenc"              "playmodels"                "playmodels"
//   technique collection   "techniqueanimationsandenc"     "techniqueanimations"       "techniqueanimations"
//   one technique          lower(name) + "-andenc"         name, or name + "-andenc"   not supported
//
// The decrypted bundle of one technique carries the technique's name in lower case as its own
// name; inside it the technique's model template and its animation clip are named after the
// technique.

#include "core/InitializationStep.h"
#include "core/Singleton.h"
#include "platform/bundle/BundleRegistry.h"
#include "platform/scene/Routine.h"

#include <memory>
#include <string>
#include <vector>

namespace kelv {

class StorageContentLookup;

class AssetBundleManager : public Singleton<AssetBundleManager> {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    enum class BundleTypeEnum {
        CompleteModelCollection = 0,
        CompleteTechniqueCollection = 1,
        IndividualModel = 2,
        IndividualTechnique = 3,
        Unknown = 4,  // stays last
    };

    // One loaded technique: the file name of its container and the technique's name as the caller
    // gave it.
    struct AssetBundlePairNames {
        std::string mEncryptedTextAssetName;
        std::string mUnencryptedAssetBundleName;
    };

    // A loaded bundle; reads empty once the bundle is unloaded.
    using BundleRef = Ref<bundle::Bundle>;

    static constexpr const char* kIndividualBundleExtension = "-andenc";

    AssetBundleManager();

    // ========================================================================================
    // [SECTION] Collections
    // ========================================================================================
    // Loads the model collection unless it is loaded already; a failure is logged and leaves the
    // collection empty (a later call tries again).
    void LoadAllAssetBundles();
    // Loads the model collection and then the technique collection in the background, waiting
    // across frames for each load. Start it on the manager itself
    // (`manager->StartRoutine(manager->LoadAllAssetBundlesAsync())`), so it stops with the manager.
    Routine LoadAllAssetBundlesAsync();
    // The technique collection for CompleteTechniqueCollection, the model collection for
    // CompleteModelCollection, empty otherwise (and for a collection that is not loaded).
    BundleRef GetAssetBundle(BundleTypeEnum bundleType) const;
    // Both collections are loaded (never after the normal start-up, which loads only the models).
    bool AreAssetBundlesLoaded() const;

    // ========================================================================================
    // [SECTION] Single techniques
    // ========================================================================================
    // IndividualTechnique: the technique's bundle, loaded unless it is loaded already, from the
    // container lower(assetName) + "-andenc" (not extended again when the name already ends so).
    // The collections as GetAssetBundle. Empty for a blank name or any other type.
    BundleRef GetIndividualAssetBundle(BundleTypeEnum bundleType, const std::string& assetName);
    // Loads and decrypts one technique's bundle from the container file `assetBundleName`, or
    // returns it when it is loaded already. Empty (logged) when the container or its text asset
    // cannot be had, does not decrypt, or holds no bundle. A container name that is not a plain
    // file name of the data folder is refused.
    BundleRef LoadIndividualAssetBundle(const std::string& assetBundleName, const std::string& assetName);
    // Unloads the container and the decrypted bundle of one technique, with every object loaded
    // from them, and forgets its pair. `assetName` is the container's file name or the technique's
    // name (compared in lower case). False for a blank name or one that was not loaded.
    bool UnloadIndividualAssetBundle(const std::string& assetName);
    // The techniques loaded so far, one pair per load, in load order.
    const std::vector<AssetBundlePairNames>& GetLoadedAssetBundleNamePairs() const {
        return mLoadedAssetBundleNamePairs;
    }

    // ========================================================================================
    // [SECTION] Queries
    // ========================================================================================
    // IndividualTechnique: whether the technique's container file lower(name) + "-andenc" is in the
    // read-only data folder (true only when the file is there; a name that is not a plain file
    // name is false). The collections: whether that collection is loaded and holds an asset of the
    // name. False for a blank name and any other type.
    bool IsAssetInBundle(BundleTypeEnum bundleType, const std::string& assetName) const;

    // Every bundle loaded through the manager; objects loaded from them (model templates,
    // animation clips) stay valid until their bundle is unloaded.
    bundle::BundleRegistry& GetBundleRegistry() { return mBundleRegistry; }
    const bundle::BundleRegistry& GetBundleRegistry() const { return mBundleRegistry; }

    // What the stored-asset registry asks of the bundles and the built-in resource lists, answered
    // by the resource lists and this manager (found anew at every question; nothing once the app
    // quits). The app hands it to StorageManager::SetContentLookup before the start-up.
    static std::shared_ptr<const StorageContentLookup> CreateStorageContentLookup();

    // The build switch UseEncryptedAssetBundles, read when the manager is made; tests change it.
    bool GetUseEncryptedAssetBundles() const { return mUseEncryptedAssetBundles; }
    void SetUseEncryptedAssetBundles(bool encrypted) { mUseEncryptedAssetBundles = encrypted; }

private:
    Routine LoadCollectionAsync(std::string fileName, std::string textAssetName, BundleRef* out);

    bundle::BundleRegistry mBundleRegistry;
    BundleRef mModelAssetBundle;
    BundleRef mTechniqueAssetBundle;  // only the background loader fills it
    std::vector<AssetBundlePairNames> mLoadedAssetBundleNamePairs;
    bool mUseEncryptedAssetBundles;
};

// Completes the manager, then loads the model collection.
class AssetBundleManagerInitializationStep : public SingletonInitializationStep<AssetBundleManager> {
public:
    AssetBundleManagerInitializationStep()
        : SingletonInitializationStep("AssetBundleManagerInitializationStep",
                                      InitializationStepEnum::AssetBundleManager) {}

protected:
    void ExtraWork(AssetBundleManager& manager) override { manager.LoadAllAssetBundles(); }
};

}  // namespace kelv
