#pragma once
// StorageManager: the registry of every content asset the app can use, one StoredAsset per asset
// identifier: downloaded files of the persistent data folder, models and techniques inside the
// content bundles, and built-in resources. It loads its registry file when it starts, checks
// every entry against the files, bundles and resources, registers descriptions for the workflows,
// writes downloaded bytes (encrypted, except audio and pictures), marks assets reserved while a 3D
// scene uses them, and clears downloads and the whole registry on request.
//
// Look-ups never hand out the registry's own records: they return exact copies, and records taken
// in are stateless copies. Every operation on the entries holds the registry's lock, which the same
// thread may take again. Nothing throws to callers: failures are logged and answered as results.
//
// The registry file goes through the save/load layer: with LocalStorageEncryptionEnabled,
// "QLMSAState.qzv" encrypted with the local-file password, else "QLMAState.qzv" plain. Contents:
// int32 version (3), int32 count N, then per entry ten texts and one int64 in this order: AssetID,
// AssetFileName, AssetName, DateLastUsed, FileFormat (its name), LocalFileName, LocalLocation,
// LocalStorageContainer (its name), ServerLocation, SizeInBytes (int64), Version. At most 1,000
// entries are written (the most recently used) and read.
//
// Only files named "<identifier of a registered asset>.<known asset extension>" in the app's own
// data folder are ever deleted: clearing downloads never touches anything else there.

#include "core/InitializationStep.h"
#include "core/Singleton.h"
#include "core/StoredAsset.h"
#include "core/VEnum.h"
#include "platform/bundle/Bundle.h"
#include "platform/scene/Ref.h"
#include "platform/storage/SaveFile.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

// What the registry asks of the content bundles and of the built-in resource lists. The content
// bundle manager answers it: the app hands an implementation to StorageManager::SetContentLookup
// before the start-up. Without one, the built-in lists are empty and no bundle holds anything.
class StorageContentLookup {
public:
    virtual ~StorageContentLookup() = default;
    // The built-in resource names (file base names, no extension) of Audio (the audio resource
    // list), PlaybookModel, Playbook and Technique (the resource lists of the content bundles);
    // empty for any other format.
    virtual std::vector<std::string> GetResourceList(StoredAsset::FileFormatEnum format) const = 0;
    // The loaded collection bundle of the format: the model collection for PlaybookModel, the
    // technique collection for Technique; empty for other formats or a collection not loaded.
    virtual Ref<bundle::Bundle> GetAssetBundle(StoredAsset::FileFormatEnum format) const = 0;
    // Whether the content bundles hold the asset: PlaybookModel asks the model collection,
    // Technique whether the technique's own bundle file exists, other formats answer false.
    // The name has been checked as a safe base name before it is asked.
    virtual bool IsAssetInBundle(StoredAsset::FileFormatEnum format, std::string_view assetName) const = 0;
};

class StorageManager : public Singleton<StorageManager> {
public:
    // ========================================================================================
    // [SECTION] Types and constants
    // ========================================================================================
    using FileFormatEnum = StoredAsset::FileFormatEnum;
    using StorageContainerEnum = StoredAsset::StorageContainerEnum;

    static constexpr std::string_view InsecureStateStorageName = "QLMAState.qzv";
    static constexpr std::string_view SecureStateStorageName = "QLMSAState.qzv";
    static constexpr int32_t FileVersion3 = 3;
    static constexpr int32_t CurrentFileVersion = FileVersion3;

    // What RegisterAsset does with an entry of the same identifier (none there: a stateless copy
    // of the given record is added, whatever the scope).
    enum class UpdateScopeEnum {
        CreateIfDoesNotExist = 0,                  // left as it is
        FillInMissingData = 1,                     // FillInMissingData from the given record
        FillInMissingDataAndUpdateServerData = 2,  // that, then the server location and version
                                                   // when the given location is not blank
        DeleteExisingAndOverwrite = 3,             // removed; the copy is added at the end
        UpdateServerDataOnly = 4,                  // the server location and version, when the
                                                   // given location is not blank
    };
    enum class ErrorsEnum { Success = 0, InvalidParameters = 1, Unknown = 2 };
    enum class ExtensionComparisonEnum { Compare = 0, Ignore = 1 };

    // Where the registry file lives and how the save/load layer opens it. The password travels
    // in the options only: the path may be logged.
    struct RegistryFile {
        std::string mPath;
        storage::SaveFileOptions mOptions;
    };

    // ========================================================================================
    // [SECTION] Content bundles and built-in lists
    // ========================================================================================
    // Process-wide; nullptr removes it. Read at every use.
    static void SetContentLookup(std::shared_ptr<const StorageContentLookup> lookup);
    static std::shared_ptr<const StorageContentLookup> GetContentLookup();

    StorageManager();

    // ========================================================================================
    // [SECTION] Registration
    // ========================================================================================
    // InvalidParameters for a missing record, a scope or format outside its enumeration, or a
    // blank identifier, file name or name. A blank Version or ServerVersion of the given record
    // becomes "0" (the caller's record changes). Then acts by the scope. The file is not written.
    ErrorsEnum RegisterAsset(StoredAsset* asset, UpdateScopeEnum updateScope);
    // Writes a downloaded file as the description's LocalFileName in the persistent data folder
    // (AES-encrypted with the local-storage key while local encryption is on, except audio and
    // pictures), then registers the description (overwriting an entry of its identifier) as an
    // available stand-alone file and saves the registry file. Format and container, when
    // Unknown, come from the file name's extension; the size is the data's length. Only once the
    // bytes are on disk is anything registered: when the write fails, an existing entry of the
    // identifier keeps its old version and is no longer available. Nothing for a missing
    // description, a blank identifier, file name or name, or no data.
    void SaveAndRegisterAsFile(StoredAsset* assetDescription, std::span<const uint8_t> data);

    // Links a registered model or technique to a built-in one (bundle or resource): its local
    // location becomes the resource path, and it becomes available. False when anything is
    // missing or not built in. The file is not written.
    bool AssociateResourceFileBaseNameToAssetID(std::string_view assetID, std::string_view fileBaseName,
                                                FileFormatEnum format);
    // Registers a built-in resource (audio, model, playbook, technique) under the template's
    // identifier when the template's file name is in the built-in list of its format, and
    // saves the registry file. An available entry of the identifier only fills in its missing data.
    bool RegisterUnregisteredAssetByFileBaseName(const StoredAsset* assetTemplate);

    // ========================================================================================
    // [SECTION] The registry file
    // ========================================================================================
    // Writes the registry file (at most 1,000 entries: the most recently used). Failures are
    // logged; the registry in memory never changes.
    void SaveStoredAssetDescriptions();
    // Empties the registry, then reads the registry file: version 3 only (another version is
    // ignored silently), at most 1,000 entries. False (logged) when the file is missing,
    // damaged, truncated, foreign or written with another password; entries read before a
    // failure stay.
    bool LoadStoredAssetDescriptions();
    RegistryFile BuildFileNameStringWithFeatures() const;

    // ========================================================================================
    // [SECTION] Look-ups (exact copies; the first match in registration order wins)
    // ========================================================================================
    std::optional<StoredAsset> GetAssetFromID(std::string_view assetID) const;
    std::optional<StoredAsset> GetAssetFromFileBaseName(std::string_view baseName) const;
    std::optional<StoredAsset> GetAssetFromFileBaseName(std::string_view baseName,
                                                        FileFormatEnum fileFormat) const;
    // By base name (Ignore) or by the file-name part (Compare, or any other value), of that format.
    std::optional<StoredAsset> GetAssetFromFileName(std::string_view fileName, FileFormatEnum format,
                                                    ExtensionComparisonEnum extensionComparison) const;
    std::optional<StoredAsset> GetAssetFromIndex(int32_t index) const;
    int32_t GetNumStoredAssets() const;
    bool HasStoredAsset(std::string_view assetID) const;
    int64_t GetTotalLocalStorageInBytes() const;

    // ========================================================================================
    // [SECTION] Reservation and availability
    // ========================================================================================
    // Every entry whose identifier is listed (blank ones skipped); nullptr does nothing. Reserving
    // stamps the date of last use.
    void SetAssetReservation(const std::vector<std::string>* assetIDList, bool reserved);
    void ReserveAssets(const std::vector<std::string>* assetIDList) {
        SetAssetReservation(assetIDList, true);
    }
    void ReleaseAssets(const std::vector<std::string>* assetIDList) {
        SetAssetReservation(assetIDList, false);
    }
    void ReleaseAllAssets();
    void SetAssetIDAvailable(std::string_view assetID, bool available);

    // ========================================================================================
    // [SECTION] Built-in resources and bundles
    // ========================================================================================
    // A built-in resource exists at the resource path of the name's base name.
    bool IsAssetAvailableInResourceFolder(std::string_view fileName, FileFormatEnum format) const;
    // The content bundles hold the name as given / its base name (models and techniques only).
    bool IsAssetAvailableInAssetBundle(std::string_view fileName, FileFormatEnum format) const;
    bool IsAssetAvailableInAssetBundleFolder(std::string_view fileName, FileFormatEnum format) const;
    // The loaded collection of the format (see StorageContentLookup), or empty.
    Ref<bundle::Bundle> GetAssetBundle(FileFormatEnum format) const;
    // The resource folder of a format ("Plays/Models"); empty for formats without one.
    static std::string_view GetResourceDirectory(FileFormatEnum format);
    // The resource path of a base name: folder + "/" + base (a technique: folder/base/base); none
    // for a format without folder or a name that is not a safe base name.
    static std::optional<std::string> GetResourcePath(FileFormatEnum format, std::string_view fileBaseName);
    bool FindResourceAssetByFileBaseName(std::string_view fileBaseName, FileFormatEnum format) const;
    // Once per run, takes the four built-in lists from the content lookup.
    void BuilAssetListFromResouceFolder();
    // Clears the list and fills it with the names of the built-in resources in the folder.
    void BuildListFromResourceFolder(std::string_view directory,
                                     std::vector<std::string>* resourceList) const;
    void ClearResourceAssetLists();

    // ========================================================================================
    // [SECTION] Clearing
    // ========================================================================================
    // Deletes the downloaded files of the stand-alone entries (reserved ones only when
    // ignoreReserveFlag), then every other file of the data folder named "<registered
    // identifier>.<known extension>" (sparing the files of reserved entries unless
    // ignoreReserveFlag). The entries stay registered, unavailable, unreserved, size 0. The
    // registry file is not written. Always false.
    bool ClearAllDownloadedAssets(bool ignoreReserveFlag);
    // ClearAllDownloadedAssets(true), then empties the registry and deletes its file. Always false.
    bool ResetStorageManager();
    // Deletes the data folder's files named "<registered identifier>.fbx" (any case of "fbx").
    void RemoveFBXFilesFromLocalStorage();
    // From the last entry to the first: a file of the data folder named as its LocalFileName
    // makes it an available stand-alone file (with the file's size); else a loaded bundle that
    // holds its base name an available bundle asset; else a built-in resource at its resource
    // path an available resource; else the entry is removed. The file is not written.
    void ValidateStoredFiles();
    // No storage limit is enforced.
    void UpdateStorageRequirements() {}

    // Appends each line of a text file to the list; false for no list, a blank name or a
    // missing or unreadable file.
    static bool LoadResourceList(const std::string& fileName, std::vector<std::string>* resourceList);
    // Replaces the file with one line per entry.
    static void SaveResourceList(const std::string& fileName, const std::vector<std::string>* resourceList);

    // Downloads ask for a registry save here instead of saving at once: the file is written in
    // LateUpdate at most every kRegistrySaveIntervalSeconds, and at quit, so a burst of downloads
    // costs a few registry writes instead of one per file (each is two fsyncs on the main thread).
    // A stored file's bytes are always on disk before the save that records it.
    void RequestRegistrySave() { mRegistrySavePending = true; }
    bool IsRegistrySavePending() const { return mRegistrySavePending; }

protected:
    // Builds the built-in lists, loads and validates the registry, and removes model files.
    void Start() override;
    void LateUpdate() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    static bool IsRegistrable(const StoredAsset* asset, UpdateScopeEnum updateScope);
    int FindIndex(std::string_view assetID) const;  // under the lock; -1 when absent
    const std::vector<std::string>* ListOf(FileFormatEnum format) const;
    // Whether a data-folder file is one of ours to delete: "<registered id>.<known extension>".
    bool IsOwnDownloadName(std::string_view fileName, bool modelFilesOnly) const;
    std::vector<size_t> EntriesToSave() const;

    std::vector<StoredAsset> mStoredAssets;
    mutable std::recursive_mutex mLock;  // the registry's lock: held around every use of the entries
    bool mResourceAssetListIsBuilt = false;
    bool mRegistrySavePending = false;
    double mLastRegistrySaveTime = -1e9;  // unscaled seconds
    static constexpr double kRegistrySaveIntervalSeconds = 0.5;
    std::vector<std::string> mResourceAudioList;
    std::vector<std::string> mResourcePlaybookModelList;
    std::vector<std::string> mResourcePlaybookList;
    std::vector<std::string> mResourceTechniqueList;
};

class StorageManagerInitializationStep : public SingletonInitializationStep<StorageManager> {
public:
    StorageManagerInitializationStep()
        : SingletonInitializationStep("StorageManagerInitializationStep",
                                      InitializationStepEnum::StorageManager) {}
};

template <>
struct EnumNames<StorageManager::UpdateScopeEnum> {
    using E = StorageManager::UpdateScopeEnum;
    static constexpr EnumEntry<E> Entries[] = {
        {E::CreateIfDoesNotExist, "CreateIfDoesNotExist"},
        {E::FillInMissingData, "FillInMissingData"},
        {E::FillInMissingDataAndUpdateServerData, "FillInMissingDataAndUpdateServerData"},
        {E::DeleteExisingAndOverwrite, "DeleteExisingAndOverwrite"},
        {E::UpdateServerDataOnly, "UpdateServerDataOnly"},
    };
};

template <>
struct EnumNames<StorageManager::ErrorsEnum> {
    using E = StorageManager::ErrorsEnum;
    static constexpr EnumEntry<E> Entries[] = {
        {E::Success, "Success"}, {E::InvalidParameters, "InvalidParameters"}, {E::Unknown, "Unknown"}};
};

}  // namespace kelv
