#pragma once
// MediaItem: one row of the media list — an asset of the current practice plan whose type the app
// knows, with what the stored-asset registry says of its file and its narration audio. The media
// list (MediaManager) owns its items and replaces them all at every rebuild; a holder of an item
// keeps a valid, stale item across a rebuild.

#include "core/VEnum.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelv {

class MediaItem {
public:
    // Not the numbering of StoredAsset::FileFormatEnum: never convert the two by number.
    enum class MediaFormatEnum {
        Unknown = 0,  // any other server type word, or blank
        Audio = 1,
        CoachBreak = 2,
        Comment = 3,
        Document = 4,
        Image = 5,
        Link = 6,
        Other = 7,
        Playbook = 8,
        Technique = 9,
        Video = 10,
        WaterBreak = 11,
    };

    // A reset item with a new unique identifier.
    MediaItem();
    // The values of the source, with a new unique identifier.
    MediaItem(const MediaItem& other);
    // The values of the source; the item keeps its identifier.
    MediaItem& operator=(const MediaItem& other);
    ~MediaItem() = default;

    // Every text empty, not available offline, format Unknown; the identifier stays.
    void Reset();
    // Reset, then every value of the source but its identifier (nothing more for no source).
    void CopyFrom(const MediaItem* copyFrom);
    // True when the narration's file name is not empty.
    bool HasAudio() const { return !mAudioAssetFileName.empty(); }
    // True when both have the same asset identifier.
    bool IsSameMedia(const MediaItem& compareMediaItem) const {
        return mAssetID == compareMediaItem.mAssetID;
    }

    // Not filled by the media list.
    const std::string& GetDate() const { return mDate; }
    void SetDate(std::string_view value) { mDate = value; }
    const std::string& GetAssetID() const { return mAssetID; }
    void SetAssetID(std::string_view value) { mAssetID = value; }
    // Not filled by the media list.
    const std::string& GetAssetURI() const { return mAssetURI; }
    void SetAssetURI(std::string_view value) { mAssetURI = value; }
    // The asset's file name; AssetFileNameBase and AssetServerFileName are the same value.
    const std::string& GetAssetFileName() const { return mAssetFileName; }
    void SetAssetFileName(std::string_view value) { mAssetFileName = value; }
    const std::string& GetAssetFileNameBase() const { return mAssetFileName; }
    const std::string& GetAssetServerFileName() const { return mAssetFileName; }
    // The stored (local) version, or the server's when the asset is not stored.
    const std::string& GetAssetVersion() const { return mAssetVersion; }
    void SetAssetVersion(std::string_view value) { mAssetVersion = value; }
    const std::string& GetAudioAssetID() const { return mAudioAssetID; }
    void SetAudioAssetID(std::string_view value) { mAudioAssetID = value; }
    // Not filled by the media list.
    const std::string& GetAudioAssetURI() const { return mAudioAssetURI; }
    void SetAudioAssetURI(std::string_view value) { mAudioAssetURI = value; }
    const std::string& GetAudioAssetFileName() const { return mAudioAssetFileName; }
    void SetAudioAssetFileName(std::string_view value) { mAudioAssetFileName = value; }
    bool IsAvailableOffline() const { return mIsAvailableOffline; }
    void SetIsAvailableOffline(bool value) { mIsAvailableOffline = value; }
    MediaFormatEnum GetMediaFormat() const { return mMediaFormat; }
    void SetMediaFormat(MediaFormatEnum value) { mMediaFormat = value; }
    // The name shown in the list.
    const std::string& GetAssetName() const { return mMediaName; }
    void SetAssetName(std::string_view value) { mMediaName = value; }
    int32_t GetMediaUniqueID() const { return mUniqueID; }

private:
    std::string mDate;
    std::string mAssetID;
    std::string mAssetURI;
    std::string mAssetFileName;
    std::string mAssetVersion;
    std::string mAudioAssetID;
    std::string mAudioAssetURI;
    std::string mAudioAssetFileName;
    bool mIsAvailableOffline = false;
    MediaFormatEnum mMediaFormat = MediaFormatEnum::Unknown;
    std::string mMediaName;
    int32_t mUniqueID;

    static inline std::atomic<int32_t> sUniqueIDCounter{1};
};

template <>
struct EnumNames<MediaItem::MediaFormatEnum> {
    using E = MediaItem::MediaFormatEnum;
    static constexpr EnumEntry<E> Entries[] = {
        {E::Unknown, "Unknown"},     {E::Audio, "Audio"},       {E::CoachBreak, "CoachBreak"},
        {E::Comment, "Comment"},     {E::Document, "Document"}, {E::Image, "Image"},
        {E::Link, "Link"},           {E::Other, "Other"},       {E::Playbook, "Playbook"},
        {E::Technique, "Technique"}, {E::Video, "Video"},       {E::WaterBreak, "WaterBreak"},
    };
};

}  // namespace kelv
