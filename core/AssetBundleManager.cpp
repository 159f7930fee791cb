/*
 * Turns files of the app's resources folder into loaded bundles. In the encrypted form this is a
 * chain: copy the content-bundle key, load the container through the registry, decrypt its text
 * asset into a byte buffer, load that buffer as the real bundle. The two collections end up in
 * member handles, and a filled handle means there is nothing left to load. Single techniques have
 * no handle: they are found again by name among the registry's loaded bundles, and a list of name
 * pairs records what to unload. The storage lookup keeps no state and passes its questions on.
 */
#include "core/AssetBundleManager.h"

#include "core/AppEnvironment.h"
#include "core/ApplicationConstants.h"
#include "core/AudioResourceList.h"
#include "core/EncryptionKeyManager.h"
#include "core/GoLiveAndDebuggingConstants.h"
#include "core/PlaybookModelsResourceList.h"
#include "core/PlaybooksResourceList.h"
#include "core/StorageManager.h"
#include "core/TechniquesResourceList.h"
#include "platform/bundle/EncryptedContainer.h"
#include "platform/bundle/SafePath.h"
#include "platform/log/Log.h"
#include "platform/storage/Files.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>

namespace kelv {

namespace {

// A copy of the key that wipes its bytes when it goes.
using Key = EncryptionKey;

// The container names are file names. The bundle names serve twice: as the file name when
// encryption is off, and as the name of the text asset inside the container when it is on.
const std::string kModelContainer(ApplicationConstants::ModelEncryptedAssetBundleName);
const std::string kModelBundle(ApplicationConstants::ModelAssetBundleName);
const std::string kTechniqueContainer(ApplicationConstants::TechniqueEncryptedAssetBundleName);
const std::string kTechniqueBundle(ApplicationConstants::TechniqueAssetBundleName);

// An empty text counts as blank, because the loop finds nothing to object to. The cast matters:
// std::isspace is undefined for negative values, which a plain char can have for non-ASCII bytes.
bool IsBlank(const std::string& text) {
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

// ASCII only: bundle and file names are ASCII, and other bytes of UTF-8 names stay as they are.
std::string ToLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

std::string ResourcesFolder() { return AppEnvironment::ResourcesPath(); }

// Used for the log messages here; the loads take the folder and the file name separately, or a
// path from ResolveInside.
std::string PathOf(const std::string& fileName) { return storage::Files::Join(ResourcesFolder(), fileName); }

// The content-bundle key of the key table, as key and as vector; none when the table has no such
// key (no key block in the settings) or is gone because the app quits.
std::optional<Key> ContentBundleKey() {
    EncryptionKeyManager* keys = EncryptionKeyManager::Instance();
    if (!keys) return std::nullopt;
    const EncryptionKey* key = nullptr;
    // The tests run from left to right, each relying on the one before it. A key that gets through
    // has its bytes and the exact length, so Unseal can dereference GetKey() without testing
    // again.
    if (keys->GetKey(EncryptionKeyManager::GetDefaultAssetBundleResident128BitKeyID(), key) !=
            EncryptionKeyManager::ErrorEnum::None ||
        !key || !key->GetKey() || key->GetKey()->size() != bundle::kContentBundleKeyBytes) {
        return std::nullopt;
    }
    // Returned by value, so a loader that waits across frames keeps its key even if the table goes
    // away meanwhile.
    return *key;
}

void LogReason(const std::string& fileName, const std::string& reason) {
    if (!reason.empty()) Log::Warning(Format("AssetBundleManager: [{0}]: {1}", fileName, reason));
}

// Takes the container's text asset of one of the names and decrypts it. The key never reaches
// `reason`.
bundle::BundleError Unseal(bundle::Bundle& container, const std::vector<std::string>& textAssetNames,
                           const Key& key, bundle::Bytes& inner, std::string& reason) {
    // An empty name list gives MissingAsset, as if no name had matched.
    bundle::BundleError error = bundle::BundleError::MissingAsset;
    for (const std::string& name : textAssetNames) {
        error = bundle::UnsealContainer(container, name, *key.GetKey(), inner, reason);
        // Only a missing asset leads on to the next name. Success or any other failure ends the
        // search, so the error and the reason belong to the asset that was found and are not
        // overwritten by a miss on a later name.
        if (error != bundle::BundleError::MissingAsset) break;
    }
    return error;
}

using FileFormat = StoredAsset::FileFormatEnum;
using BundleType = AssetBundleManager::BundleTypeEnum;

class ContentLookup : public StorageContentLookup {
public:
    std::vector<std::string> GetResourceList(FileFormat format) const override {
        switch (format) {
            case FileFormat::Audio:
                return AudioResourceList::GetResourceList();
            case FileFormat::PlaybookModel:
                return PlaybookModelsResourceList::GetResourceList();
            case FileFormat::Playbook:
                return PlaybooksResourceList::GetResourceList();
            case FileFormat::Technique:
                return TechniquesResourceList::GetResourceList();
            default:
                return {};
        }
    }

    Ref<bundle::Bundle> GetAssetBundle(FileFormat format) const override {
        AssetBundleManager* manager = AssetBundleManager::Instance();
        if (!manager) return nullptr;
        // Audio and playbook formats have no bundle of their own and fall through to the empty
        // result.
        if (format == FileFormat::PlaybookModel)
            return manager->GetAssetBundle(BundleType::CompleteModelCollection);
        if (format == FileFormat::Technique)
            return manager->GetAssetBundle(BundleType::CompleteTechniqueCollection);
        return nullptr;
    }

    bool IsAssetInBundle(FileFormat format, std::string_view assetName) const override {
        AssetBundleManager* manager = AssetBundleManager::Instance();
        if (!manager) return false;
        const std::string name(assetName);
        // The two formats are answered differently. A play model is looked up inside the loaded
        // collection, so the answer is false until that is loaded. A technique is answered by
        // whether its container file exists, without loading anything; a yes therefore does not
        // mean that GetAssetBundle above has a technique collection to give.
        if (format == FileFormat::PlaybookModel) {
            return manager->IsAssetInBundle(BundleType::CompleteModelCollection, name);
        }
        if (format == FileFormat::Technique)
            return manager->IsAssetInBundle(BundleType::IndividualTechnique, name);
        return false;
    }
};

}  // namespace

std::shared_ptr<const StorageContentLookup> AssetBundleManager::CreateStorageContentLookup() {
    return std::make_shared<const ContentLookup>();
}

AssetBundleManager::AssetBundleManager()
    : mUseEncryptedAssetBundles(GoLiveAndDebuggingConstants::UseEncryptedAssetBundles) {}

// ============================================================================================
// [SECTION] Collections
// ============================================================================================

void AssetBundleManager::LoadAllAssetBundles() {
    std::optional<Key> key;
    if (mUseEncryptedAssetBundles) key = ContentBundleKey();
    // The handle reads empty again after its bundle is unloaded through the registry, so a later
    // call gets past this line and reloads it.
    if (mModelAssetBundle) return;

    const std::string fileName = mUseEncryptedAssetBundles ? kModelContainer : kModelBundle;
    std::string reason;
    BundleRef loaded;
    if (!mUseEncryptedAssetBundles) {
        bundle::BundleLoadResult result = mBundleRegistry.LoadFromFolder(ResourcesFolder(), fileName);
        loaded = result.bundle;
        reason = result.message;
    } else if (!key) {
        reason = "the key table holds no content-bundle key";
    } else {
        bundle::BundleLoadResult container = mBundleRegistry.LoadFromFolder(ResourcesFolder(), fileName);
        // `reason` follows the latest step. Unseal and the inner load may replace it, so the
        // warning at the end describes the step that stopped the chain.
        reason = container.message;
        if (container) {
            bundle::Bytes inner;
            const bundle::BundleError unsealed =
                Unseal(*container.bundle, {kModelBundle}, *key, inner, reason);
            // Only the decrypted collection is needed from here on; unloading the container also
            // lets a later call try again after a failure.
            mBundleRegistry.Unload(container.bundle);
            if (unsealed == bundle::BundleError::None) {
                // The decrypted bytes are moved into the registry; `inner` must not be read after
                // this.
                bundle::BundleLoadResult result = mBundleRegistry.LoadFromMemory(std::move(inner));
                loaded = result.bundle;
                reason = result.message;
            }
        }
    }
    // Assigned after a failure too. The handle then stays empty, which is what makes the next call
    // try again.
    mModelAssetBundle = loaded;
    if (!mModelAssetBundle) {
        Log::Error(
            Format("AssetBundleManager.LoadAllAssetBundles ERROR: Unable to load [{0}]", PathOf(fileName)));
        LogReason(fileName, reason);
    }
}

// Both strings are taken by value because a coroutine keeps its parameters in its frame, while a
// reference could dangle after the first wait. The result goes through `out`, which has to stay
// valid until the routine ends; the caller ensures this by awaiting the routine with a local of
// its own.
Routine AssetBundleManager::LoadCollectionAsync(std::string fileName, std::string textAssetName,
                                                BundleRef* out) {
    std::optional<Key> key;
    if (mUseEncryptedAssetBundles) key = ContentBundleKey();
    *out = nullptr;
    std::string reason;
    // The asynchronous load takes a complete path instead of folder and name, so the name is
    // resolved here first. A name that leads outside the folder gives no path, and nothing is
    // requested.
    const auto path = bundle::ResolveInside(ResourcesFolder(), fileName);
    if (!path) {
        reason = "the file leads out of its folder";
    } else if (mUseEncryptedAssetBundles && !key) {
        reason = "the key table holds no content-bundle key";
    } else {
        // The request is held in the coroutine frame, so it lives through all the frames spent
        // waiting. The result is read only after IsDone() reports true.
        const std::shared_ptr<bundle::BundleLoadRequest> request = mBundleRegistry.LoadFromFileAsync(*path);
        while (!request->IsDone()) co_await NextFrame{};
        const bundle::BundleLoadResult loaded = request->Result();
        reason = loaded.message;
        if (loaded && !mUseEncryptedAssetBundles) {
            *out = loaded.bundle;
        } else if (loaded) {
            bundle::Bytes inner;
            const bundle::BundleError unsealed = Unseal(*loaded.bundle, {textAssetName}, *key, inner, reason);
            // The decrypted bundle is in `inner` by now, so the container can go whether or not
            // decryption worked. Doing it before the second wait avoids keeping both in memory
            // across those frames.
            mBundleRegistry.Unload(loaded.bundle);
            if (unsealed == bundle::BundleError::None) {
                const std::shared_ptr<bundle::BundleLoadRequest> innerRequest =
                    mBundleRegistry.LoadFromMemoryAsync(std::move(inner));
                while (!innerRequest->IsDone()) co_await NextFrame{};
                const bundle::BundleLoadResult result = innerRequest->Result();
                *out = result.bundle;
                reason = result.message;
            }
        }
    }
    // All the failing paths above leave *out empty, so this one test reports every one of them,
    // with the reason set along the way.
    if (!*out) {
        Log::Error(Format("AssetBundleManager.LoadAllAssetBundlesAsync ERROR: Unable to load [{0}]",
                          PathOf(fileName)));
        LogReason(fileName, reason);
    }
}

// The collections load one after the other, and a failed model collection does not keep the
// techniques from being tried. Each result goes into a local first and reaches its member once the
// load has ended, so other code running between frames sees either the old handle or the final
// one.
Routine AssetBundleManager::LoadAllAssetBundlesAsync() {
    if (!mModelAssetBundle) {
        BundleRef loaded;
        co_await LoadCollectionAsync(mUseEncryptedAssetBundles ? kModelContainer : kModelBundle, kModelBundle,
                                     &loaded);
        mModelAssetBundle = loaded;
    }
    if (!mTechniqueAssetBundle) {
        BundleRef loaded;
        co_await LoadCollectionAsync(mUseEncryptedAssetBundles ? kTechniqueContainer : kTechniqueBundle,
                                     kTechniqueBundle, &loaded);
        mTechniqueAssetBundle = loaded;
    }
}

AssetBundleManager::BundleRef AssetBundleManager::GetAssetBundle(BundleTypeEnum bundleType) const {
    switch (bundleType) {
        case BundleTypeEnum::CompleteTechniqueCollection:
            return mTechniqueAssetBundle;
        case BundleTypeEnum::CompleteModelCollection:
            return mModelAssetBundle;
        default:
            return nullptr;
    }
}

bool AssetBundleManager::AreAssetBundlesLoaded() const {
    return static_cast<bool>(mModelAssetBundle) && static_cast<bool>(mTechniqueAssetBundle);
}

// ============================================================================================
// [SECTION] Single techniques
// ============================================================================================

AssetBundleManager::BundleRef AssetBundleManager::GetIndividualAssetBundle(BundleTypeEnum bundleType,
                                                                           const std::string& assetName) {
    if (IsBlank(assetName)) return nullptr;
    switch (bundleType) {
        case BundleTypeEnum::IndividualTechnique: {
            // "Jab" becomes "jab-andenc", and "jab-andenc" stays as it is. The name in the
            // caller's own spelling is passed along as well, because the text asset in the
            // container is looked up by that spelling.
            std::string bundleName = ToLower(assetName);
            if (!bundleName.ends_with(kIndividualBundleExtension)) bundleName += kIndividualBundleExtension;
            return LoadIndividualAssetBundle(bundleName, assetName);
        }
        case BundleTypeEnum::CompleteModelCollection:
        case BundleTypeEnum::CompleteTechniqueCollection:
            return GetAssetBundle(bundleType);
        default:
            return nullptr;
    }
}

// Looks for the technique among the loaded bundles first, then decrypts it from a container that
// is either still loaded or read from the folder. Unlike the collections, the container stays
// loaded afterwards, until UnloadIndividualAssetBundle lets go of it.
AssetBundleManager::BundleRef AssetBundleManager::LoadIndividualAssetBundle(
    const std::string& assetBundleName, const std::string& assetName) {
    if (IsBlank(assetBundleName)) return nullptr;
    std::optional<Key> key;
    if (mUseEncryptedAssetBundles) key = ContentBundleKey();
    Log::Info("AssetBundleManager.LoadIndividualAssetBundle: 3");
    const std::string path = PathOf(assetBundleName);
    if (!mUseEncryptedAssetBundles) {
        // Technique bundles exist only as encrypted containers.
        Log::Error(Format("AssetBundleManager.LoadAssetBundle ERROR: Unable to load [{0}]", path));
        LogReason(assetBundleName, "technique bundles are only read from encrypted containers");
        return nullptr;
    }

    // Lower case, to match the name the decrypted bundle carries: for "Jab" the loop below looks
    // for the container "jab-andenc" and the technique "jab".
    const std::string techniqueBundleName = ToLower(assetName);
    BundleRef container;
    // Finding the container does not end the loop, since the technique may come later in the list.
    // Returning a technique that is already loaded adds no second name pair.
    for (const BundleRef& loaded : mBundleRegistry.LoadedBundles()) {
        if (loaded->Name() == assetBundleName) {
            // A name given with the container's extension names the container itself, which is
            // never the technique.
            if (!container) container = loaded;
        } else if (loaded->Name() == techniqueBundleName) {
            return loaded;
        }
    }

    std::string reason;
    // A container can still be loaded from an earlier attempt that failed to decrypt; it is used
    // again instead of being read twice.
    if (!container) {
        bundle::BundleLoadResult result = mBundleRegistry.LoadFromFolder(ResourcesFolder(), assetBundleName);
        container = result.bundle;
        reason = result.message;
    }
    BundleRef technique;
    if (container && !key) {
        reason = "the key table holds no content-bundle key";
    } else if (container) {
        bundle::Bytes inner;
        // The plain technique name is tried first, then the name with the extension. For "Jab"
        // these are "Jab" and "Jab-andenc", in the caller's spelling.
        const bundle::BundleError unsealed =
            Unseal(*container, {assetName, assetName + kIndividualBundleExtension}, *key, inner, reason);
        if (unsealed == bundle::BundleError::None) {
            bundle::BundleLoadResult result = mBundleRegistry.LoadFromMemory(std::move(inner));
            technique = result.bundle;
            reason = result.message;
        }
    }
    // Recorded even when the load failed, so that unloading the technique also lets go of a
    // container that was loaded.
    mLoadedAssetBundleNamePairs.push_back(AssetBundlePairNames{assetBundleName, assetName});
    if (!technique) {
        Log::Error(Format("AssetBundleManager.LoadAssetBundle ERROR: Unable to load [{0}]", path));
        LogReason(assetBundleName, reason);
    }
    Log::Info(Format("AssetBundleManager.LoadIndividualAssetBundle: 10 [{0}]", path));
    return technique;
}

bool AssetBundleManager::UnloadIndividualAssetBundle(const std::string& assetName) {
    if (IsBlank(assetName) || mLoadedAssetBundleNamePairs.empty()) return false;
    const std::string name = ToLower(assetName);
    // Both sides are put in lower case, so either name of the pair matches however it was spelled
    // at load time. With several matching pairs the earliest one is taken.
    const auto pair = std::find_if(mLoadedAssetBundleNamePairs.begin(), mLoadedAssetBundleNamePairs.end(),
                                   [&](const AssetBundlePairNames& p) {
                                       return ToLower(p.mEncryptedTextAssetName) == name ||
                                              ToLower(p.mUnencryptedAssetBundleName) == name;
                                   });
    if (pair == mLoadedAssetBundleNamePairs.end()) return false;

    // Copied out of the pair, in lower case, for comparison with the loaded names. A pair
    // {"jab-andenc", "Jab"} gives "jab-andenc" and "jab".
    const std::string containerName = ToLower(pair->mEncryptedTextAssetName);
    const std::string techniqueName = ToLower(pair->mUnencryptedAssetBundleName);
    BundleRef container;
    BundleRef technique;
    for (const BundleRef& loaded : mBundleRegistry.LoadedBundles()) {
        const std::string loadedName = ToLower(loaded->Name());
        if (!container && loadedName == containerName) container = loaded;
        if (!technique && loadedName == techniqueName) technique = loaded;
        if (container && technique) break;
    }
    // Unloading waits until the loop is over, so the list of loaded bundles does not change while
    // it is being walked. Either handle may be empty, for instance the technique's after a failed
    // decryption.
    if (container) mBundleRegistry.Unload(container);
    if (technique) mBundleRegistry.Unload(technique);
    // The pair goes even if neither bundle was still loaded. True therefore means that a recorded
    // load was found and forgotten.
    mLoadedAssetBundleNamePairs.erase(pair);
    return true;
}

// ============================================================================================
// [SECTION] Queries
// ============================================================================================

bool AssetBundleManager::IsAssetInBundle(BundleTypeEnum bundleType, const std::string& assetName) const {
    if (IsBlank(assetName)) return false;
    switch (bundleType) {
        case BundleTypeEnum::IndividualTechnique: {
            // The name may come from the server: it must stay a plain file name of the folder.
            const std::string fileName = ToLower(assetName) + kIndividualBundleExtension;
            // Checked before any path is built, so a name with folder parts never gets as far as
            // the file system.
            if (!bundle::IsSafeBaseName(fileName)) return false;
            const auto path = bundle::ResolveInside(ResourcesFolder(), fileName);
            std::error_code error;
            // The overload with an error code does not throw; a file that is missing or cannot be
            // queried gives false.
            return path && std::filesystem::is_regular_file(*path, error);
        }
        case BundleTypeEnum::CompleteTechniqueCollection:
        case BundleTypeEnum::CompleteModelCollection: {
            // Asks the loaded collection and never starts a load, so an unloaded collection
            // answers false.
            const BundleRef collection = GetAssetBundle(bundleType);
            return collection && collection->Contains(assetName);
        }
        default:
            return false;
    }
}

}  // namespace kelv
