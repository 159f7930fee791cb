#pragma once
// StoredAsset: the record of one content asset the app knows (sport definition and
// configuration, playbook, picture, audio, document, model, technique), wherever its local copy
// lives: a downloaded file of the persistent data folder, an asset of a content bundle, or a
// built-in resource. The registry (StorageManager) keeps one per asset identifier and hands out
// copies; changing a copy never changes the registry.
//
// A record is a plain value without locks. Every record takes a process-wide serial number when it
// is made; a copy (C++ copy construction included) takes a new one, so copies never share it.

#include "core/VEnum.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelv {

class StoredAsset {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    // The kind of content. Extensions and the server's type words: see the mapping functions.
    enum class FileFormatEnum {
        Unknown = 0,            // "unk"
        Audio = 1,              // "mp3", server word "audio"
        Document = 2,           // "doc", "document"
        Game = 3,               // "3pg", "sport"
        GameConfiguration = 4,  // "3pc", "sportconfiguration"
        Image = 5,              // "png", "image"
        PlaybookModel = 6,      // "fbx", "model"
        Playbook = 7,           // "3px", "playbook"
        Technique = 8,          // "3tx", "technique"
        Video = 9,              // "mov", no server word
    };

    enum class StorageContainerEnum {
        Unknown = 0,         // no known location
        AssetBundle = 1,     // inside a content bundle
        StandAloneFile = 2,  // a file of its own in the persistent data folder
        ResourceFolder = 3,  // a built-in resource
    };

    enum class ConstructorOptionsEnum { ExactCopy = 0, StatelessCopy = 1 };

    // ========================================================================================
    // [SECTION] Construction and copies
    // ========================================================================================
    // A reset record with the next serial number.
    StoredAsset();
    // ExactCopyFrom for ExactCopy; CopyFrom for StatelessCopy or any other value. A null source
    // gives a reset record. Either way the next serial number.
    StoredAsset(const StoredAsset* copyFrom, ConstructorOptionsEnum option);
    // An exact copy with the next serial number.
    StoredAsset(const StoredAsset& other);
    // ExactCopyFrom; the record keeps its own serial number.
    StoredAsset& operator=(const StoredAsset& other);
    // Moving hands the record itself on, serial number included.
    StoredAsset(StoredAsset&& other) noexcept = default;
    StoredAsset& operator=(StoredAsset&& other) noexcept = default;
    ~StoredAsset() = default;

    // Every text empty, not available or reserved, format and container Unknown, size 0, no
    // instance. The serial number stays.
    void Reset();
    // A stateless copy: Reset, then (for a source) everything but availability, reservation and
    // the instance, which stay reset.
    void CopyFrom(const StoredAsset* copyFrom);
    // Reset; for a source, CopyFrom and then its availability, its instance and its reservation
    // (set through SetReserved, so a reserved copy gets a new date of last use).
    void ExactCopyFrom(const StoredAsset* copyFrom);
    // Fills each field that this record lacks from the other: texts that are blank, format and
    // container that are Unknown, a size of 0 or below. Availability, reservation and the
    // instance are never touched.
    void FillInMissingData(const StoredAsset* fromAsset);

    // ========================================================================================
    // [SECTION] Fields
    // ========================================================================================
    const std::string& GetAssetDescription() const { return mAssetDescription; }
    void SetAssetDescription(std::string value) { mAssetDescription = std::move(value); }
    // The server's file name (file-name part only) and that name without its extension.
    const std::string& GetAssetFileName() const { return mAssetFileName; }
    void SetAssetFileName(std::string_view value);  // keeps only the file-name part
    const std::string& GetAssetFileBaseName() const { return mAssetFileBaseName; }
    // The server's asset identifier: the registry's key.
    const std::string& GetAssetID() const { return mAssetID; }
    void SetAssetID(std::string value) { mAssetID = std::move(value); }
    const std::string& GetAssetName() const { return mAssetName; }
    void SetAssetName(std::string value) { mAssetName = std::move(value); }
    bool GetAvailable() const { return mAvailable; }
    void SetAvailable(bool value) { mAvailable = value; }
    // When the asset was last reserved, local time in the round-trip format
    // ("2024-03-01T14:05:09.1234567+01:00").
    const std::string& GetDateLastUsed() const { return mDateLastUsed; }
    void SetDateLastUsed(std::string value) { mDateLastUsed = std::move(value); }
    FileFormatEnum GetFileFormat() const { return mFileFormat; }
    void SetFileFormat(FileFormatEnum value) { mFileFormat = value; }
    // The local file's name in the persistent data folder (file-name part only).
    const std::string& GetLocalFileName() const { return mLocalFileName; }
    void SetLocalFileName(std::string_view value);  // keeps only the file-name part
    const std::string& GetLocalFileBaseName() const { return mLocalFileBaseName; }
    // A built-in asset's resource path ("Plays/Models/" + base name).
    const std::string& GetLocalLocation() const { return mLocalLocation; }
    void SetLocalLocation(std::string value) { mLocalLocation = std::move(value); }
    StorageContainerEnum GetLocalStorageContainer() const { return mLocalStorageContainer; }
    void SetLocalStorageContainer(StorageContainerEnum value) { mLocalStorageContainer = value; }
    // In use by the current 3D scene: must not be deleted. Setting true stamps the date of last use.
    bool GetReserved() const { return mReserved; }
    void SetReserved(bool value);
    const std::string& GetServerLocation() const { return mServerLocation; }
    void SetServerLocation(std::string value) { mServerLocation = std::move(value); }
    // A packed date-time (14 digits), or "0" when unknown.
    const std::string& GetServerVersion() const { return mServerVersion; }
    void SetServerVersion(std::string value) { mServerVersion = std::move(value); }
    int64_t GetSizeInBytes() const { return mSizeInBytes; }
    void SetSizeInBytes(int64_t value) { mSizeInBytes = value; }
    int32_t GetUniqueID() const { return mUniqueID; }
    const std::string& GetVersion() const { return mVersion; }
    void SetVersion(std::string value) { mVersion = std::move(value); }
    // A scene object made from the asset, held in memory only.
    const Ref<SceneObject>& GetSceneObjectInstance() const { return mInstance; }
    void SetSceneObjectInstance(Ref<SceneObject> value) { mInstance = std::move(value); }

    // ========================================================================================
    // [SECTION] Names and mappings
    // ========================================================================================
    // LocalFileName = "<identifier>.<extension of the format>" ("1234.3px"); a blank identifier
    // takes a new random GUID.
    void GenerateLocalFileName();

    // The format's extension without dot; "unk" for Unknown and values outside the enumeration.
    static std::string_view GetFileFormatExtensionStringFromEnum(FileFormatEnum value);
    // The format of a server type word (exact case); Unknown for blank or any other word.
    static FileFormatEnum GetFileFormatEnumFromInternetAPIString(std::string_view typeText);
    // The format of its enumeration name (as the registry file writes it); Unknown for blank, and
    // Unknown with a logged error for a text that names no format.
    static FileFormatEnum GetFileFormatEnumFromFileFormatEnumString(std::string_view text);
    static StorageContainerEnum GetStorageContainerFromEnumString(std::string_view text);

    // The next process-wide serial number (the first record of a run gets 2).
    static int32_t GetNextUniqueID();

    // The current local time in the round-trip format, as the date of last use holds it.
    static std::string CurrentLocalRoundTripTime();
    // A new random GUID in its 36-character form ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx").
    static std::string NewGuidText();

private:
    std::string mAssetDescription;
    std::string mAssetFileBaseName;
    std::string mAssetFileName;
    std::string mAssetID;
    std::string mAssetName;
    bool mAvailable = false;
    std::string mDateLastUsed;
    FileFormatEnum mFileFormat = FileFormatEnum::Unknown;
    Ref<SceneObject> mInstance;
    std::string mLocalFileBaseName;
    std::string mLocalFileName;
    std::string mLocalLocation;
    StorageContainerEnum mLocalStorageContainer = StorageContainerEnum::Unknown;
    bool mReserved = false;
    std::string mServerLocation;
    std::string mServerVersion;
    int64_t mSizeInBytes = 0;
    int32_t mUniqueID = 0;
    std::string mVersion;

    static std::atomic<int32_t> mCurrentUniqueID;
};

template <>
struct EnumNames<StoredAsset::FileFormatEnum> {
    using E = StoredAsset::FileFormatEnum;
    static constexpr EnumEntry<E> Entries[] = {
        {E::Unknown, "Unknown"},
        {E::Audio, "Audio"},
        {E::Document, "Document"},
        {E::Game, "Game"},
        {E::GameConfiguration, "GameConfiguration"},
        {E::Image, "Image"},
        {E::PlaybookModel, "PlaybookModel"},
        {E::Playbook, "Playbook"},
        {E::Technique, "Technique"},
        {E::Video, "Video"},
    };
};

template <>
struct EnumNames<StoredAsset::StorageContainerEnum> {
    using E = StoredAsset::StorageContainerEnum;
    static constexpr EnumEntry<E> Entries[] = {
        {E::Unknown, "Unknown"},
        {E::AssetBundle, "AssetBundle"},
        {E::StandAloneFile, "StandAloneFile"},
        {E::ResourceFolder, "ResourceFolder"},
    };
};

template <>
struct EnumNames<StoredAsset::ConstructorOptionsEnum> {
    using E = StoredAsset::ConstructorOptionsEnum;
    static constexpr EnumEntry<E> Entries[] = {{E::ExactCopy, "ExactCopy"},
                                               {E::StatelessCopy, "StatelessCopy"}};
};

}  // namespace kelv
