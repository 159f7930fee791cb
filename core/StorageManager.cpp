/*
 * Keeps a registry of game assets in mStoredAssets, saves it to one file in the data folder and
 * works out for each entry whether its content is a downloaded file, in a bundle or a built-in
 * resource. Start loads the registry and checks it against the disk; registrations then change it
 * in memory, and a pending flag makes LateUpdate, quit or destroy write it out. Downloads reach
 * the disk first and the registry second. Public methods take mLock and call one another while
 * holding it, so it has to be a re-entrant mutex. Look-ups return copies of entries, so callers
 * never hold a reference into the vector.
 */
#include "core/StorageManager.h"

#include "core/AppEnvironment.h"
#include "core/ApplicationConstants.h"
#include "core/EncryptionDecryption.h"
#include "core/EncryptionKeyManager.h"
#include "core/GoLiveAndDebuggingConstants.h"
#include "core/VDateTime.h"
#include "core/VFile.h"
#include "core/VFileIO.h"
#include "core/VString.h"
#include "platform/bundle/Resources.h"
#include "platform/bundle/SafePath.h"
#include "platform/log/Log.h"
#include "platform/storage/Files.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace kelv {

namespace {

using FileFormat = StoredAsset::FileFormatEnum;
using Container = StoredAsset::StorageContainerEnum;

// These prefixes build the local location string of an entry. The name is appended directly, so
// the closing slash is needed: "Plays/Models/" and "ball" give "Plays/Models/ball". Existence
// checks take their folders from GetResourceDirectory instead.
constexpr std::string_view kModelResourcePrefix = "Plays/Models/";
constexpr std::string_view kTechniqueResourcePrefix = "Techniques-LegacyRig-WithControllers/";
constexpr std::string_view kAudioResourcePrefix = "Audio/";
constexpr std::string_view kPlaybookResourcePrefix = "Plays/Playbooks/";

// The lookup has its own mutex, apart from mLock. Methods here that need both take mLock first and
// this one second; code added under this mutex must not take mLock, or two threads could block
// each other.
struct LookupState {
    std::mutex lock;
    std::shared_ptr<const StorageContentLookup> lookup;
};

// A function-local static is built on first use, with thread-safe initialisation, so the lookup
// can be set before other static objects of the program exist.
LookupState& SharedLookup() {
    static LookupState state;
    return state;
}

// Changes only ASCII A to Z and leaves other bytes as they are, so the result does not depend on
// the locale and UTF-8 sequences stay intact. For example ".PNG" becomes ".png".
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

// The match is exact, including case and any extension, and the search is linear.
bool Contains(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The format and container a downloaded file's extension stands for.
FileFormat FormatFromExtension(const std::string& lowerExtension) {
    // The extension must be lower case and include its dot; "mp3" without the dot ends up as
    // Unknown.
    if (lowerExtension == ".mp3") return FileFormat::Audio;
    if (lowerExtension == ".3pc") return FileFormat::GameConfiguration;
    if (lowerExtension == ".3pg") return FileFormat::Game;
    if (lowerExtension == ".png") return FileFormat::Image;
    if (lowerExtension == ".3px") return FileFormat::Playbook;
    if (lowerExtension == ".fbx") return FileFormat::PlaybookModel;
    if (lowerExtension == ".3fb") return FileFormat::Technique;
    return FileFormat::Unknown;
}

// Accepts the same extensions as FormatFromExtension. An extension added to one has to be added to
// the other, or a download gets a format without a container.
Container ContainerFromExtension(const std::string& lowerExtension) {
    if (lowerExtension == ".mp3" || lowerExtension == ".3pc" || lowerExtension == ".3pg" ||
        lowerExtension == ".png" || lowerExtension == ".3px" || lowerExtension == ".fbx")
        return Container::StandAloneFile;
    if (lowerExtension == ".3fb") return Container::AssetBundle;
    return Container::Unknown;
}

std::string DataFolder() { return AppEnvironment::PersistentDataPath(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Content lookup

void StorageManager::SetContentLookup(std::shared_ptr<const StorageContentLookup> lookup) {
    LookupState& state = SharedLookup();
    std::lock_guard lock(state.lock);
    // When this drops the last reference to the previous lookup, that object is destroyed while
    // the mutex is held, so its destructor must not call SetContentLookup or GetContentLookup.
    state.lookup = std::move(lookup);
}

// Returns a shared_ptr copy, so a caller can go on using the lookup without the mutex, even if
// another thread replaces it meanwhile.
std::shared_ptr<const StorageContentLookup> StorageManager::GetContentLookup() {
    LookupState& state = SharedLookup();
    std::lock_guard lock(state.lock);
    return state.lookup;
}

StorageManager::StorageManager() = default;

// The order of these steps matters, because each works on what the one before it left in the
// lists, in the registry or on disk.
void StorageManager::Start() {
    // SetContentLookup has to come before this. Without a lookup the resource lists stay empty and
    // ValidateStoredFiles finds no bundle to match entries against.
    BuilAssetListFromResouceFolder();
    LoadStoredAssetDescriptions();
    // After the load, not before: only files named after registered assets are removed.
    if constexpr (GoLiveAndDebuggingConstants::RemoveFBXFilesFromLocalStorage)
        RemoveFBXFilesFromLocalStorage();
    // Runs after loading and deleting, since the registry file holds no availability flag. This
    // step sets it from what is really there and drops entries whose content is found nowhere.
    ValidateStoredFiles();
    // A first run has no registry file yet: write it now, during start-up, so that the one-time key
    // derivation of the encrypted file does not stall a frame of the first download.
    if (!storage::Files::Exists(BuildFileNameStringWithFeatures().mPath)) SaveStoredAssetDescriptions();
}

// Gathers bursts of changes into one write: a pending save waits until the interval since the last
// save has passed, so several downloads in a row do not each rewrite the whole registry.
void StorageManager::LateUpdate() {
    if (mRegistrySavePending && Time::UnscaledTimeSinceStart() - mLastRegistrySaveTime >= kRegistrySaveIntervalSeconds) {
        SaveStoredAssetDescriptions();
    }
}

// Writes a pending change at once, without waiting for the interval, because no further LateUpdate
// can be counted on after quitting.
void StorageManager::OnApplicationQuit() {
    if (mRegistrySavePending) SaveStoredAssetDescriptions();
    Singleton<StorageManager>::OnApplicationQuit();
}

// Covers destruction without a quit. After a quit that already saved, the pending flag is clear
// and nothing is written twice.
void StorageManager::OnDestroy() {
    if (mRegistrySavePending) SaveStoredAssetDescriptions();
}

// ---------------------------------------------------------------------------------------------
// Registration

bool StorageManager::IsRegistrable(const StoredAsset* asset, UpdateScopeEnum updateScope) {
    // The null test comes first, so the later tests can dereference the asset. ID, file name and
    // display name must all be non-blank, and both enum values must be defined ones.
    return asset && VEnum::IsDefined(updateScope) && !VString::IsBlank(asset->GetAssetID()) &&
           VEnum::IsDefined(asset->GetFileFormat()) && !VString::IsBlank(asset->GetAssetFileName()) &&
           !VString::IsBlank(asset->GetAssetName());
}

// The caller must hold mLock and use the index before the vector changes, since erasing or
// re-registering an entry shifts positions. Returns -1 for an unknown ID, and the first match if
// an ID occurs twice.
int StorageManager::FindIndex(std::string_view assetID) const {
    for (size_t i = 0; i < mStoredAssets.size(); ++i) {
        if (mStoredAssets[i].GetAssetID() == assetID) return static_cast<int>(i);
    }
    return -1;
}

// Adds the asset or merges it into the entry with the same ID, as the scope says. The asset must
// not point into mStoredAssets, because the overwrite case erases the old entry before copying
// from it.
StorageManager::ErrorsEnum StorageManager::RegisterAsset(StoredAsset* asset, UpdateScopeEnum updateScope) {
    if (!IsRegistrable(asset, updateScope)) return ErrorsEnum::InvalidParameters;
    // Blank versions are filled in on the caller's own object, so the caller sees "0" afterwards
    // too. This happens before the merge, so no entry receives a blank version from here.
    if (VString::IsBlank(asset->GetVersion())) asset->SetVersion("0");
    if (VString::IsBlank(asset->GetServerVersion())) asset->SetServerVersion("0");

    std::lock_guard lock(mLock);
    const int index = FindIndex(asset->GetAssetID());
    // An unknown ID is added whatever the scope, even with UpdateServerDataOnly.
    if (index < 0) {
        mStoredAssets.emplace_back(asset, StoredAsset::ConstructorOptionsEnum::StatelessCopy);
        return ErrorsEnum::Success;
    }
    StoredAsset& entry = mStoredAssets[static_cast<size_t>(index)];
    // Location and version change as a pair. An asset without a server location leaves both alone,
    // so the "0" filled in above cannot replace a known server version.
    const auto updateServerData = [&] {
        if (VString::IsBlank(asset->GetServerLocation())) return;
        entry.SetServerLocation(asset->GetServerLocation());
        entry.SetServerVersion(asset->GetServerVersion());
    };
    switch (updateScope) {
        // The existing entry stays untouched, and the result is still Success.
        case UpdateScopeEnum::CreateIfDoesNotExist:
            break;
        case UpdateScopeEnum::FillInMissingData:
            entry.FillInMissingData(asset);
            break;
        case UpdateScopeEnum::FillInMissingDataAndUpdateServerData:
            entry.FillInMissingData(asset);
            updateServerData();
            break;
        case UpdateScopeEnum::DeleteExisingAndOverwrite:
            // The replacement goes to the end of the vector, so the entry's index changes and it
            // counts as the latest registration when EntriesToSave breaks ties. The reference
            // entry is invalid from here on.
            mStoredAssets.erase(mStoredAssets.begin() + index);
            mStoredAssets.emplace_back(asset, StoredAsset::ConstructorOptionsEnum::StatelessCopy);
            break;
        case UpdateScopeEnum::UpdateServerDataOnly:
            updateServerData();
            break;
    }
    return ErrorsEnum::Success;
}

// Writes the bytes, encrypted where the format calls for it, and registers the description only
// once the file exists. Input without an ID, a name or data is ignored silently; later failures
// are logged. Format, container and size are filled in on the caller's description, even if the
// write then fails.
void StorageManager::SaveAndRegisterAsFile(StoredAsset* assetDescription, std::span<const uint8_t> data) {
    if (!assetDescription || VString::IsBlank(assetDescription->GetAssetID()) ||
        VString::IsBlank(assetDescription->GetAssetFileName()) ||
        VString::IsBlank(assetDescription->GetAssetName()) || data.empty())
        return;

    const std::string extension = Lower(VFile::GetFileExtension(assetDescription->GetAssetFileName()));
    // An explicit format or container is kept; the extension only decides where the caller left
    // Unknown. For "kick.3fb" that gives Technique and AssetBundle.
    if (assetDescription->GetFileFormat() == FileFormat::Unknown)
        assetDescription->SetFileFormat(FormatFromExtension(extension));
    if (assetDescription->GetLocalStorageContainer() == Container::Unknown)
        assetDescription->SetLocalStorageContainer(ContainerFromExtension(extension));
    // This is the size before encryption. ValidateStoredFiles replaces it at the next start with
    // the size found on disk.
    assetDescription->SetSizeInBytes(static_cast<int64_t>(data.size()));

    // Nothing is recorded until the bytes are on disk: a failed write must not leave an entry
    // that claims a new version of a file that is not there (or is the old one).
    const auto failed = [&](const std::string& why) {
        Log::Error(Format("StorageManager.SaveAndRegisterAsFile.1: Error saving file [{0}]", why));
        std::lock_guard lock(mLock);
        const int index = FindIndex(assetDescription->GetAssetID());
        if (index >= 0) mStoredAssets[static_cast<size_t>(index)].SetAvailable(false);
    };

    try {
        // Checked before anything is written, with the same test RegisterAsset applies, so a file
        // does not land on disk for a description that would then be refused.
        if (!IsRegistrable(assetDescription, UpdateScopeEnum::DeleteExisingAndOverwrite)) {
            failed(Format("{0}: the description cannot be registered", assetDescription->GetAssetID()));
            return;
        }
        // Any folder part is cut off first and the rest must still be a plain name, so the target
        // lies directly in the data folder, where ValidateStoredFiles and the clearing methods
        // look for it.
        const std::string localName = VFile::GetFileName(assetDescription->GetLocalFileName());
        if (!bundle::IsSafeBaseName(localName)) {
            failed(Format("{0}: the local file name is empty or not a plain file name",
                          assetDescription->GetAssetID()));
            return;
        }
        const std::string target = storage::Files::Join(DataFolder(), localName);

        // Declared outside the encryption block because bytes becomes a view into it. Its buffer
        // has to live until ByteArrayToFile has finished.
        std::optional<std::vector<uint8_t>> encrypted;
        std::span<const uint8_t> bytes = data;
        const FileFormat format = assetDescription->GetFileFormat();
        // Audio and images are stored as they came, even when local encryption is on; the other
        // formats are encrypted.
        if (GoLiveAndDebuggingConstants::LocalStorageEncryptionEnabled && format != FileFormat::Audio &&
            format != FileFormat::Image) {
            // The local-storage key, as key and as vector, whether or not the bundles are encrypted.
            const EncryptionKey* key = nullptr;
            EncryptionKeyManager* keys = EncryptionKeyManager::Instance();
            if (keys) keys->GetKey(EncryptionKeyManager::GetDefaultLocalStorageResident128BitKeyID(), key);
            const auto result = EncryptionDecryption::EncryptBytes(data, key, key, encrypted);
            // An error code and a missing result both count as failure, so unencrypted bytes are
            // never written in place of encrypted ones.
            if (result != EncryptionDecryption::ErrorCodeEnum::None || !encrypted) {
                failed(Format("{0}: encryption failed [{1}]", target, VEnum::GetName(result)));
                return;
            }
            bytes = *encrypted;
        }

        std::string errorText;
        // The write happens before mLock is taken, so other threads can read the registry during
        // the slow part.
        if (!VFileIO::ByteArrayToFile(target, bytes, errorText)) {
            failed(errorText);
            return;
        }

        {
            // Held across registration and the changes after it, so no other thread sees the new
            // entry before its container and availability are set. RegisterAsset locks the same
            // mutex again inside.
            std::lock_guard lock(mLock);
            RegisterAsset(assetDescription, UpdateScopeEnum::DeleteExisingAndOverwrite);
            const int index = FindIndex(assetDescription->GetAssetID());
            if (index >= 0) {
                StoredAsset& entry = mStoredAssets[static_cast<size_t>(index)];
                // The overwrite put in a fresh entry, so its state is set here. The container is
                // StandAloneFile whatever the extension suggested: a ".3fb" description says
                // AssetBundle, but what was saved is a file in the data folder.
                entry.SetLocalStorageContainer(Container::StandAloneFile);
                entry.SetAvailable(true);
            }
        }
        RequestRegistrySave();
    } catch (const std::exception& e) {
        Log::Error(Format("StorageManager.SaveAndRegisterAsFile.2: Error saving file [{0}]", e.what()));
    }
}

// Points an already registered asset at built-in content. It succeeds only if the content exists,
// the format is Technique or PlaybookModel, and the resource list holds exactly this base name;
// otherwise the entry is left unchanged.
bool StorageManager::AssociateResourceFileBaseNameToAssetID(std::string_view assetID,
                                                            std::string_view fileBaseName,
                                                            FileFormatEnum format) {
    if (VString::IsBlank(assetID) || VString::IsBlank(fileBaseName) || !VEnum::IsDefined(format))
        return false;
    if (!HasStoredAsset(assetID)) return false;

    Container container = Container::Unknown;
    // Only these two formats can come from bundles, and only when the build setting says so. The
    // choice decides both which existence check runs and which container is recorded.
    const bool fromBundles = (format == FileFormat::Technique || format == FileFormat::PlaybookModel) &&
                             GoLiveAndDebuggingConstants::LoadAssetBundlesInsteadOfResouces;
    if (fromBundles) {
        if (!IsAssetAvailableInAssetBundleFolder(fileBaseName, format)) return false;
        container = Container::AssetBundle;
    } else {
        if (!IsAssetAvailableInResourceFolder(fileBaseName, format)) return false;
        container = Container::ResourceFolder;
    }

    std::string_view prefix;
    const std::vector<std::string>* list = nullptr;
    if (format == FileFormat::Technique) {
        prefix = kTechniqueResourcePrefix;
        list = &mResourceTechniqueList;
    } else if (format == FileFormat::PlaybookModel) {
        prefix = kModelResourcePrefix;
        list = &mResourcePlaybookModelList;
    } else {
        return false;
    }

    // Taken only after the existence checks, so those run without it. The index is therefore
    // looked up anew here, as the entry seen by HasStoredAsset may have gone in between.
    std::lock_guard lock(mLock);
    if (!Contains(*list, fileBaseName)) return false;
    const int index = FindIndex(assetID);
    if (index < 0) return false;
    StoredAsset& entry = mStoredAssets[static_cast<size_t>(index)];
    entry.SetLocalLocation(std::string(prefix) + std::string(fileBaseName));
    entry.SetLocalStorageContainer(container);
    entry.SetAvailable(true);
    return true;
}

// Makes built-in content usable without a prior registration. An entry that is already available
// only gets its gaps filled; otherwise the file name must be in the resource list for its format,
// and the template replaces any unavailable entry with that ID.
bool StorageManager::RegisterUnregisteredAssetByFileBaseName(const StoredAsset* assetTemplate) {
    if (!assetTemplate || VString::IsBlank(assetTemplate->GetAssetID()) ||
        VString::IsBlank(assetTemplate->GetAssetFileName()) ||
        !VEnum::IsDefined(assetTemplate->GetFileFormat()))
        return false;

    std::lock_guard lock(mLock);
    const int existing = FindIndex(assetTemplate->GetAssetID());
    if (existing >= 0 && mStoredAssets[static_cast<size_t>(existing)].GetAvailable()) {
        mStoredAssets[static_cast<size_t>(existing)].FillInMissingData(assetTemplate);
        return true;
    }

    std::string_view prefix;
    switch (assetTemplate->GetFileFormat()) {
        case FileFormat::Audio:
            prefix = kAudioResourcePrefix;
            break;
        case FileFormat::PlaybookModel:
            prefix = kModelResourcePrefix;
            break;
        case FileFormat::Playbook:
            prefix = kPlaybookResourcePrefix;
            break;
        case FileFormat::Technique:
            prefix = kTechniqueResourcePrefix;
            break;
        // Formats such as Image or Game have no prefix and no list, so they end in the warning
        // below and are not registered.
        default:
            break;
    }
    const std::vector<std::string>* list = ListOf(assetTemplate->GetFileFormat());
    const std::string& fileName = assetTemplate->GetAssetFileName();
    if (prefix.empty() || !list || !Contains(*list, fileName)) {
        Log::Warning(
            Format("StorageManager.RegisterUnregisteredAssetByName: Asset not found [{0}]", fileName));
        return false;
    }

    // The template is const, while RegisterAsset may fill in versions on what it gets, so a copy
    // is changed and registered.
    StoredAsset copy(assetTemplate, StoredAsset::ConstructorOptionsEnum::StatelessCopy);
    copy.SetLocalLocation(std::string(prefix) + fileName);
    copy.SetLocalStorageContainer(Container::ResourceFolder);
    Log::Info(
        Format("StorageManager.RegisterUnregisteredAssetByName: Found unregistered asset [{0}]", fileName));
    const ErrorsEnum result = RegisterAsset(&copy, UpdateScopeEnum::DeleteExisingAndOverwrite);
    if (result != ErrorsEnum::Success) {
        Log::Error(
            Format("StorageManager.RegisterUnregisteredAssetByName: Found unregistered asset, but cannot "
                   "register [{0}]",
                   VEnum::GetName(result)));
        return false;
    }
    Log::Info(Format("StorageManager.RegisterUnregisteredAssetByName: Registered asset [{0}]", fileName));
    const int index = FindIndex(copy.GetAssetID());
    // Availability is set on the registered entry, not on the copy, because RegisterAsset makes
    // its own stateless copy.
    if (index >= 0) mStoredAssets[static_cast<size_t>(index)].SetAvailable(true);
    // Saved at once instead of waiting for LateUpdate. mLock is still held, and
    // SaveStoredAssetDescriptions takes it again.
    SaveStoredAssetDescriptions();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The registry file

StorageManager::RegistryFile StorageManager::BuildFileNameStringWithFeatures() const {
    // Path and options are chosen together, so load, save and reset agree on both. Encrypted and
    // plain registries have different names, so a build with the other setting does not open a
    // file it would read with the wrong options.
    RegistryFile file;
    if constexpr (GoLiveAndDebuggingConstants::LocalStorageEncryptionEnabled) {
        file.mPath = storage::Files::Join(DataFolder(), SecureStateStorageName);
        file.mOptions = storage::SaveFileOptions::Encrypted(
            EncryptionKeyManager::GetDefaultLocalFileEncryptionStringPassword_FIXME());
    } else {
        file.mPath = storage::Files::Join(DataFolder(), InsecureStateStorageName);
        file.mOptions = storage::SaveFileOptions::Plain();
    }
    return file;
}

// Which entries the file keeps: all of them up to the load limit, else the most recently used,
// so that what the next start reads is what matters most (the rest would be lost unseen).
std::vector<size_t> StorageManager::EntriesToSave() const {
    // Saving uses the same limit that loading clamps to, so the loader does not cut off entries
    // that were written. Expects mLock to be held.
    const auto limit = static_cast<size_t>(ApplicationConstants::StorageManagerMaxNumAssetsToLoad);
    std::vector<size_t> order(mStoredAssets.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (order.size() <= limit) return order;

    // Entries with no readable date keep -1, which sorts them behind those with a real date, as
    // ticks are not negative.
    std::vector<int64_t> lastUsed(mStoredAssets.size(), -1);
    for (size_t i = 0; i < mStoredAssets.size(); ++i) {
        DateTime when;
        if (VDateTime::TryParseDateTime(mStoredAssets[i].GetDateLastUsed(), when)) lastUsed[i] = when.mTicks;
    }
    // Ties (never used included) keep the later registration: it is the more recent one.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (lastUsed[a] != lastUsed[b]) return lastUsed[a] > lastUsed[b];
        return a > b;
    });
    order.resize(limit);
    // Puts the survivors back into registration order, so the tie rule still works after the next
    // load.
    std::sort(order.begin(), order.end());
    return order;
}

// Writes version, count and then eleven fields for each kept entry. Availability, reservation and
// server version are not written, so they do not survive a restart through this file.
void StorageManager::SaveStoredAssetDescriptions() {
    std::lock_guard lock(mLock);
    // Cleared and timed before the write, so LateUpdate measures its interval from this attempt,
    // whether or not it succeeds.
    mRegistrySavePending = false;
    mLastRegistrySaveTime = Time::UnscaledTimeSinceStart();
    const RegistryFile file = BuildFileNameStringWithFeatures();
    storage::SaveFileWriter writer(file.mOptions);
    const std::vector<size_t> kept = EntriesToSave();
    writer.WriteInt32(CurrentFileVersion);
    // This is the number of entries written, not of those in memory; the loader reads exactly this
    // many.
    writer.WriteInt32(static_cast<int32_t>(kept.size()));
    for (const size_t i : kept) {
        const StoredAsset& asset = mStoredAssets[i];
        // The order and types of these fields must match the reads in LoadStoredAssetDescriptions.
        // The fields carry no names, so swapping two texts would go unnoticed and load into the
        // wrong members.
        writer.WriteText(asset.GetAssetID());
        writer.WriteText(asset.GetAssetFileName());
        writer.WriteText(asset.GetAssetName());
        writer.WriteText(asset.GetDateLastUsed());
        // Enums are stored by name, so renumbering them keeps old files readable, while renaming
        // an enumerator does not.
        writer.WriteText(VEnum::GetName(asset.GetFileFormat()));
        writer.WriteText(asset.GetLocalFileName());
        writer.WriteText(asset.GetLocalLocation());
        writer.WriteText(VEnum::GetName(asset.GetLocalStorageContainer()));
        writer.WriteText(asset.GetServerLocation());
        writer.WriteInt64(asset.GetSizeInBytes());
        writer.WriteText(asset.GetVersion());
    }
    if (writer.Save(file.mPath) != storage::SaveFileResult::Ok) {
        Log::Error(Format("StorageManager.SaveStoredAssetDescriptions.1: Writer write error [{0}]",
                          writer.ErrorText()));
    }
}

// Fills the registry from disk and returns false if the file is missing or cannot be read. Entries
// are restored as they were saved; whether their content still exists is settled by
// ValidateStoredFiles.
bool StorageManager::LoadStoredAssetDescriptions() {
    std::lock_guard lock(mLock);
    // Cleared before any check, so after a missing or unreadable file the registry is empty, not
    // left over from earlier.
    mStoredAssets.clear();
    const RegistryFile file = BuildFileNameStringWithFeatures();
    if (!storage::SaveFile::Exists(file.mPath)) {
        Log::Warning("StorageManager.LoadStoredAssetDescriptions.3: File does not exist");
        return false;
    }
    storage::SaveFileReader reader(file.mOptions);
    if (reader.Open(file.mPath) != storage::SaveFileResult::Ok) {
        Log::Error(Format("StorageManager.LoadStoredAssetDescriptions.1: Reader create error [{0}]",
                          reader.ErrorText()));
        return false;
    }
    const auto readFailed = [&] {
        Log::Error(Format("StorageManager.LoadStoredAssetDescriptions.2: Reader read error [{0}]",
                          reader.ErrorText()));
        return false;
    };
    int32_t version = 0;
    if (!reader.ReadInt32(version)) return readFailed();
    if (version != FileVersion3)
        return true;  // another version's registry is ignored, and replaced at the next save

    int32_t count = 0;
    if (!reader.ReadInt32(count)) return readFailed();
    // The count comes from the file and is not taken at its word: -1 becomes 0, and a huge value
    // stops at the load limit.
    count = std::clamp(count, 0, ApplicationConstants::StorageManagerMaxNumAssetsToLoad);
    for (int32_t n = 0; n < count; ++n) {
        std::string assetID, assetFileName, assetName, dateLastUsed, fileFormat, localFileName, localLocation,
            container, serverLocation, version3;
        int64_t size = 0;
        // Reading stops at the first failed field. The half-read entry is dropped, but entries
        // completed before it stay in the registry although the method returns false.
        if (!reader.ReadText(assetID) || !reader.ReadText(assetFileName) || !reader.ReadText(assetName) ||
            !reader.ReadText(dateLastUsed) || !reader.ReadText(fileFormat) ||
            !reader.ReadText(localFileName) || !reader.ReadText(localLocation) ||
            !reader.ReadText(container) || !reader.ReadText(serverLocation) || !reader.ReadInt64(size) ||
            !reader.ReadText(version3))
            return readFailed();
        StoredAsset asset;
        asset.SetAssetID(std::move(assetID));
        asset.SetAssetFileName(assetFileName);
        asset.SetAssetName(std::move(assetName));
        asset.SetDateLastUsed(std::move(dateLastUsed));
        asset.SetFileFormat(StoredAsset::GetFileFormatEnumFromFileFormatEnumString(fileFormat));
        asset.SetLocalFileName(localFileName);
        asset.SetLocalLocation(std::move(localLocation));
        asset.SetLocalStorageContainer(StoredAsset::GetStorageContainerFromEnumString(container));
        asset.SetServerLocation(std::move(serverLocation));
        asset.SetSizeInBytes(size);
        asset.SetVersion(std::move(version3));
        // Appended directly, without the ID check and merging of RegisterAsset, so order and
        // number of entries match the file.
        mStoredAssets.push_back(std::move(asset));
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Look-ups

std::optional<StoredAsset> StorageManager::GetAssetFromID(std::string_view assetID) const {
    // The result is an exact copy made under the lock. Changing it does not change the registry;
    // that takes RegisterAsset or one of the setters here.
    if (VString::IsBlank(assetID)) return std::nullopt;
    std::lock_guard lock(mLock);
    const int index = FindIndex(assetID);
    if (index < 0) return std::nullopt;
    return StoredAsset(&mStoredAssets[static_cast<size_t>(index)],
                       StoredAsset::ConstructorOptionsEnum::ExactCopy);
}

// Base names need not be unique across formats. The earliest registered match wins; the overload
// with a format narrows the search.
std::optional<StoredAsset> StorageManager::GetAssetFromFileBaseName(std::string_view baseName) const {
    std::lock_guard lock(mLock);
    for (const StoredAsset& asset : mStoredAssets) {
        if (asset.GetAssetFileBaseName() == baseName)
            return StoredAsset(&asset, StoredAsset::ConstructorOptionsEnum::ExactCopy);
    }
    return std::nullopt;
}

std::optional<StoredAsset> StorageManager::GetAssetFromFileBaseName(std::string_view baseName,
                                                                    FileFormatEnum fileFormat) const {
    std::lock_guard lock(mLock);
    for (const StoredAsset& asset : mStoredAssets) {
        if (asset.GetAssetFileBaseName() == baseName && asset.GetFileFormat() == fileFormat)
            return StoredAsset(&asset, StoredAsset::ConstructorOptionsEnum::ExactCopy);
    }
    return std::nullopt;
}

// Finds the first entry of the format whose file name matches. Any folder part of the request is
// dropped: "x/ball.fbx" is compared as "ball" when extensions are ignored, else as "ball.fbx".
std::optional<StoredAsset> StorageManager::GetAssetFromFileName(
    std::string_view fileName, FileFormatEnum format, ExtensionComparisonEnum extensionComparison) const {
    if (VString::IsBlank(fileName) || !VEnum::IsDefined(format)) return std::nullopt;
    const bool ignoreExtension = extensionComparison == ExtensionComparisonEnum::Ignore;
    const std::string wanted =
        ignoreExtension ? VFile::GetFileNameWithoutExtension(fileName) : VFile::GetFileName(fileName);
    std::lock_guard lock(mLock);
    for (const StoredAsset& asset : mStoredAssets) {
        if (asset.GetFileFormat() != format) continue;
        const std::string& name = ignoreExtension ? asset.GetAssetFileBaseName() : asset.GetAssetFileName();
        if (name == wanted) return StoredAsset(&asset, StoredAsset::ConstructorOptionsEnum::ExactCopy);
    }
    return std::nullopt;
}

// An index stays valid only until the registry changes. A loop that calls GetNumStoredAssets first
// holds no lock between the calls, so it must be ready for an empty result.
std::optional<StoredAsset> StorageManager::GetAssetFromIndex(int32_t index) const {
    std::lock_guard lock(mLock);
    if (index < 0 || static_cast<size_t>(index) >= mStoredAssets.size()) return std::nullopt;
    return StoredAsset(&mStoredAssets[static_cast<size_t>(index)],
                       StoredAsset::ConstructorOptionsEnum::ExactCopy);
}

int32_t StorageManager::GetNumStoredAssets() const {
    std::lock_guard lock(mLock);
    return static_cast<int32_t>(mStoredAssets.size());
}

bool StorageManager::HasStoredAsset(std::string_view assetID) const {
    if (VString::IsBlank(assetID)) return false;
    std::lock_guard lock(mLock);
    return FindIndex(assetID) >= 0;
}

// Adds up the sizes recorded in the entries and does not look at the disk. 64 bits keep the sum
// from overflowing once it passes 2 GB.
int64_t StorageManager::GetTotalLocalStorageInBytes() const {
    std::lock_guard lock(mLock);
    int64_t total = 0;
    for (const StoredAsset& asset : mStoredAssets) total += asset.GetSizeInBytes();
    return total;
}

// ---------------------------------------------------------------------------------------------
// Reservation and availability

void StorageManager::SetAssetReservation(const std::vector<std::string>* assetIDList, bool reserved) {
    // Null lists, blank IDs and unknown IDs are skipped without an error. A reservation protects a
    // download in ClearAllDownloadedAssets, unless that is told to ignore it.
    if (!assetIDList) return;
    std::lock_guard lock(mLock);
    for (const std::string& id : *assetIDList) {
        if (VString::IsBlank(id)) continue;
        for (StoredAsset& asset : mStoredAssets) {
            if (asset.GetAssetID() == id) asset.SetReserved(reserved);
        }
    }
}

void StorageManager::ReleaseAllAssets() {
    std::lock_guard lock(mLock);
    for (StoredAsset& asset : mStoredAssets) asset.SetReserved(false);
}

// Changes only the flag in memory; no file is touched and no save is requested.
void StorageManager::SetAssetIDAvailable(std::string_view assetID, bool available) {
    if (VString::IsBlank(assetID)) return;
    std::lock_guard lock(mLock);
    const int index = FindIndex(assetID);
    if (index >= 0) mStoredAssets[static_cast<size_t>(index)].SetAvailable(available);
}

// ---------------------------------------------------------------------------------------------
// Built-in resources and bundles

std::string_view StorageManager::GetResourceDirectory(FileFormatEnum format) {
    // Game and GameConfiguration share one folder. A format without a folder gives an empty view,
    // which GetResourcePath turns into no path.
    switch (format) {
        case FileFormat::Audio:
            return ApplicationConstants::AudioResourceDirectory;
        case FileFormat::Game:
        case FileFormat::GameConfiguration:
            return ApplicationConstants::GameAndConfigurationResourceDirectory;
        case FileFormat::Image:
            return ApplicationConstants::MediaIconAndImageResourceDirectory;
        case FileFormat::PlaybookModel:
            return ApplicationConstants::PlaybookModelsResourceDirectory;
        case FileFormat::Playbook:
            return ApplicationConstants::PlaybooksResourceDirectory;
        case FileFormat::Technique:
            return ApplicationConstants::TechniqueModelsResourceDirectory;
        default:
            return {};
    }
}

std::optional<std::string> StorageManager::GetResourcePath(FileFormatEnum format,
                                                           std::string_view fileBaseName) {
    const std::string_view folder = GetResourceDirectory(format);
    // A base name from the server ("..", "a\\b") must not lead out of the resources folder.
    if (folder.empty() || !bundle::IsSafeBaseName(fileBaseName)) return std::nullopt;
    std::string path = std::string(folder) + "/" + std::string(fileBaseName);
    // Each technique sits in a folder of its own name, so "kick" becomes folder/kick/kick, while
    // for other formats it would be folder/kick.
    if (format == FileFormat::Technique) path += "/" + std::string(fileBaseName);
    return path;
}

bool StorageManager::IsAssetAvailableInResourceFolder(std::string_view fileName,
                                                      FileFormatEnum format) const {
    // Resource paths carry no extension, so "ball.fbx" and "ball" ask for the same resource.
    const auto path = GetResourcePath(format, VFile::GetFileNameWithoutExtension(fileName));
    if (!path) return false;
    return bundle::Resources(AppEnvironment::ResourcesPath()).Exists(*path);
}

bool StorageManager::IsAssetAvailableInAssetBundle(std::string_view fileName, FileFormatEnum format) const {
    if (!bundle::IsSafeBaseName(fileName)) return false;
    // The local shared_ptr keeps the lookup alive during the call, even if it is replaced
    // meanwhile. With no lookup set, nothing counts as bundled.
    const auto lookup = GetContentLookup();
    return lookup && lookup->IsAssetInBundle(format, fileName);
}

bool StorageManager::IsAssetAvailableInAssetBundleFolder(std::string_view fileName,
                                                         FileFormatEnum format) const {
    // Other formats have no bundle and are refused before the lookup is asked. The extension is
    // cut off here, since IsAssetAvailableInAssetBundle passes its name on unchanged.
    if (format != FileFormat::PlaybookModel && format != FileFormat::Technique) return false;
    return IsAssetAvailableInAssetBundle(VFile::GetFileNameWithoutExtension(fileName), format);
}

// Returns an empty Ref for formats without a bundle or when no lookup is set, so callers must test
// it before use.
Ref<bundle::Bundle> StorageManager::GetAssetBundle(FileFormatEnum format) const {
    if (format != FileFormat::PlaybookModel && format != FileFormat::Technique) return {};
    const auto lookup = GetContentLookup();
    return lookup ? lookup->GetAssetBundle(format) : Ref<bundle::Bundle>();
}

// Returns a pointer to a member list, so the caller must hold mLock for as long as it reads
// through it. Null means the format has no list.
const std::vector<std::string>* StorageManager::ListOf(FileFormatEnum format) const {
    switch (format) {
        case FileFormat::Audio:
            return &mResourceAudioList;
        case FileFormat::PlaybookModel:
            return &mResourcePlaybookModelList;
        case FileFormat::Playbook:
            return &mResourcePlaybookList;
        case FileFormat::Technique:
            return &mResourceTechniqueList;
        default:
            return nullptr;
    }
}

bool StorageManager::FindResourceAssetByFileBaseName(std::string_view fileBaseName,
                                                     FileFormatEnum format) const {
    std::lock_guard lock(mLock);
    const std::vector<std::string>* list = ListOf(format);
    return list && Contains(*list, fileBaseName);
}

void StorageManager::BuilAssetListFromResouceFolder() {
    std::lock_guard lock(mLock);
    // The lists are taken only once. The flag is set at the very end, so a call that found no
    // lookup leaves it unset and a later call can still fill them.
    if (mResourceAssetListIsBuilt) return;
    const auto lookup = GetContentLookup();
    if (!lookup) return;  // taken once a lookup is there
    mResourceAudioList = lookup->GetResourceList(FileFormat::Audio);
    mResourcePlaybookModelList = lookup->GetResourceList(FileFormat::PlaybookModel);
    mResourcePlaybookList = lookup->GetResourceList(FileFormat::Playbook);
    mResourceTechniqueList = lookup->GetResourceList(FileFormat::Technique);
    mResourceAssetListIsBuilt = true;
}

void StorageManager::BuildListFromResourceFolder(std::string_view directory,
                                                 std::vector<std::string>* resourceList) const {
    // The caller's list is emptied before the folder is read, so after a failed listing it is
    // empty rather than stale. A blank folder name leaves it as it was.
    if (VString::IsBlank(directory) || !resourceList) return;
    resourceList->clear();
    const auto entries = bundle::Resources(AppEnvironment::ResourcesPath()).List(directory);
    if (!entries) return;
    for (const bundle::ResourceEntry& entry : *entries) resourceList->push_back(entry.name);
}

void StorageManager::ClearResourceAssetLists() {
    std::lock_guard lock(mLock);
    mResourceAudioList.clear();
    mResourcePlaybookModelList.clear();
    mResourcePlaybookList.clear();
    mResourceTechniqueList.clear();
}

// ---------------------------------------------------------------------------------------------
// Clearing and validation

bool StorageManager::IsOwnDownloadName(std::string_view fileName, bool modelFilesOnly) const {
    // Decides whether a file in the data folder is a download that may be deleted: an ID, a dot
    // and an extension, with the ID registered. "v1.2.png" splits at the last dot into "v1.2" and
    // "png"; ".png" and "ball." are refused. The caller must hold mLock.
    const size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == fileName.size()) return false;
    const std::string_view id = fileName.substr(0, dot);
    const std::string_view extension = fileName.substr(dot + 1);
    if (modelFilesOnly) {
        // Model files match in any letter case, so "BALL.FBX" passes if "BALL" is registered. The
        // general check below compares the extension exactly.
        if (Lower(extension) != ApplicationConstants::PlaybookModelAssetTypeExtension) return false;
    } else {
        const auto& known = ApplicationConstants::KnownAssetExtensions;
        if (std::find(known.begin(), known.end(), extension) == known.end()) return false;
    }
    // The registered ID keeps unrelated files, such as the registry itself or other data of the
    // game, from being deleted by their extension alone.
    return FindIndex(id) >= 0;
}

// Deletes in two passes: first the files named by the entries, then whatever else in the folder is
// named after a registered ID. Entries stay registered but become unavailable, so their assets can
// be downloaded again.
bool StorageManager::ClearAllDownloadedAssets(bool ignoreReserveFlag) {
    std::lock_guard lock(mLock);
    const std::string folder = DataFolder();
    std::unordered_set<std::string> spared;
    for (StoredAsset& asset : mStoredAssets) {
        if (asset.GetLocalStorageContainer() != Container::StandAloneFile) continue;
        if (asset.GetReserved() && !ignoreReserveFlag) {
            // Remembered by exact file name, because the second pass sees only the folder and
            // would otherwise delete this reserved file.
            spared.insert(asset.GetLocalFileName());
            continue;
        }
        const std::string& name = asset.GetLocalFileName();
        // The name comes from the registry, so it passes the same test as names found on disk
        // before a file is deleted for it.
        if (IsOwnDownloadName(name, false)) {
            if (const storage::FileStatus removed =
                    storage::Files::Remove(storage::Files::Join(folder, name));
                !removed)
                Log::Error(Format("StorageManager.ClearAllDownloadedAssets: [{0}]", removed.error));
        }
        // The state is reset even if no file was deleted, so the entry counts as not downloaded
        // and adds nothing to the storage total.
        asset.SetAvailable(false);
        asset.SetReserved(false);
        asset.SetSizeInBytes(0);
    }

    std::vector<storage::FolderEntry> files;
    if (const storage::FileStatus listed = storage::Files::List(folder, files); !listed) {
        Log::Error(Format("StorageManager.ClearAllDownloadedAssets: [{0}]", listed.error));
        return false;
    }
    for (const storage::FolderEntry& file : files) {
        // Catches files the entries do not name, such as one with a registered ID but another
        // known extension. Folders and spared names are passed over.
        if (!file.isFile || spared.count(file.name) || !IsOwnDownloadName(file.name, false)) continue;
        if (const storage::FileStatus removed =
                storage::Files::Remove(storage::Files::Join(folder, file.name));
            !removed)
            Log::Error(Format("StorageManager.ClearAllDownloadedAssets: [{0}]", removed.error));
    }
    return false;
}

bool StorageManager::ResetStorageManager() {
    // Has to run before the registry is emptied: a file is recognised as a download by its
    // registered ID, so with no entries left none would be deleted. Passing true removes reserved
    // files too.
    ClearAllDownloadedAssets(true);
    std::lock_guard lock(mLock);
    mStoredAssets.clear();
    const RegistryFile file = BuildFileNameStringWithFeatures();
    if (storage::SaveFile::Exists(file.mPath)) {
        if (const storage::FileStatus removed = storage::SaveFile::Remove(file.mPath); !removed)
            Log::Error(Format("StorageManager.ResetStorageManager: [{0}]", removed.error));
    }
    return false;
}

// Deletes model files named after registered assets and leaves their entries alone.
// ValidateStoredFiles then decides whether each one can still be served from a bundle or the
// resources.
void StorageManager::RemoveFBXFilesFromLocalStorage() {
    std::lock_guard lock(mLock);
    const std::string folder = DataFolder();
    std::vector<storage::FolderEntry> files;
    if (const storage::FileStatus listed = storage::Files::List(folder, files); !listed) {
        Log::Error(Format("StorageManager.RemoveFBXFilesFromLocalStorage: [{0}]", listed.error));
        return;
    }
    for (const storage::FolderEntry& file : files) {
        if (!file.isFile || !IsOwnDownloadName(file.name, true)) continue;
        if (const storage::FileStatus removed =
                storage::Files::Remove(storage::Files::Join(folder, file.name));
            !removed)
            Log::Error(Format("StorageManager.RemoveFBXFilesFromLocalStorage: [{0}]", removed.error));
    }
}

// Finds the current source of every entry, in the order downloaded file, bundle, built-in
// resource, so a download takes precedence over built-in content. Entries found in none of them
// are removed from the registry.
void StorageManager::ValidateStoredFiles() {
    std::lock_guard lock(mLock);
    std::vector<storage::FolderEntry> files;
    if (const storage::FileStatus listed = storage::Files::List(DataFolder(), files); !listed) {
        Log::Warning(Format("StorageManager.ValidateStoredFiles: [{0}]", listed.error));
        // A listing that failed is treated as an empty folder, so part of a list is never used and
        // only bundles and resources can match.
        files.clear();
    }
    // The folder is read once into a map, so each entry costs one hash look-up instead of a query
    // to the file system.
    std::unordered_map<std::string, uint64_t> sizes;
    for (const storage::FolderEntry& file : files) {
        if (file.isFile) sizes.emplace(file.name, file.size);
    }
    const bundle::Resources resources(AppEnvironment::ResourcesPath());

    // Runs from the end so that an erase moves only entries already handled. With three entries n
    // takes 2, 1, 0; erasing index 1 leaves index 0 in place.
    for (size_t n = mStoredAssets.size(); n-- > 0;) {
        StoredAsset& asset = mStoredAssets[n];
        if (const auto file = sizes.find(asset.GetLocalFileName()); file != sizes.end()) {
            asset.SetAvailable(true);
            asset.SetLocalStorageContainer(Container::StandAloneFile);
            // The size on disk replaces the recorded one, which after an encrypted download was
            // the size before encryption.
            asset.SetSizeInBytes(static_cast<int64_t>(file->second));
            continue;
        }
        const Ref<bundle::Bundle> collection = GetAssetBundle(asset.GetFileFormat());
        // The Ref stays in a local variable while the raw pointer is used, which keeps the bundle
        // alive for the test. An empty Ref gives a null pointer and falls through to the
        // resources.
        if (const bundle::Bundle* b = collection.Get(); b && b->Contains(asset.GetAssetFileBaseName())) {
            asset.SetLocalStorageContainer(Container::AssetBundle);
            asset.SetAvailable(true);
            continue;
        }
        if (const auto path = GetResourcePath(asset.GetFileFormat(), asset.GetAssetFileBaseName());
            path && resources.Exists(*path)) {
            asset.SetAvailable(true);
            asset.SetLocalStorageContainer(Container::ResourceFolder);
            continue;
        }
        mStoredAssets.erase(mStoredAssets.begin() + static_cast<std::ptrdiff_t>(n));
    }
}

// ---------------------------------------------------------------------------------------------
// Resource list files

bool StorageManager::LoadResourceList(const std::string& fileName, std::vector<std::string>* resourceList) {
    // Adds the lines of the file to the list without clearing it first, so a caller wanting only
    // the file's content must pass an empty list.
    if (!resourceList || VString::IsBlank(fileName) || !storage::Files::Exists(fileName)) return false;
    std::string text;
    if (const storage::FileStatus read = storage::Files::ReadText(fileName, text); !read) {
        Log::Error(Format("StorageManager.LoadResouceList: [{0}]", read.error));
        return false;
    }
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack a newline. In "a\r\nb" the first line ends at 2 and loses its
        // carriage return, the next starts at 3 and ends at the text size 4, and start becomes 5,
        // which ends the loop.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Empty lines are kept as empty entries, so a list written by SaveResourceList comes back
        // with the same number of items.
        resourceList->push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

void StorageManager::SaveResourceList(const std::string& fileName,
                                      const std::vector<std::string>* resourceList) {
    if (!resourceList || VString::IsBlank(fileName)) return;
    std::string text;
    for (const std::string& entry : *resourceList) {
        text += entry;
        // Every entry ends in a newline, the last one too, and LoadResourceList makes no extra
        // entry of that. An entry that itself contains a newline would come back as two.
        text += '\n';
    }
    // Replaced as a whole: the old list stays until the new one is complete.
    if (const storage::FileStatus written = storage::Files::WriteTextAtomic(fileName, text, 0644); !written)
        Log::Error(Format("StorageManager.SaveResouceList.3: Writer write error [{0}]", written.error));
}

}  // namespace kelv
