/*
 * Implements the value semantics of a media item: its contents can be reset and copied, but its
 * identifier belongs to the object. Both constructors draw a fresh number from the shared atomic
 * counter, and both copy operations go through CopyFrom. A new field therefore has to be added to
 * Reset and to CopyFrom.
 */
#include "server/MediaItem.h"

namespace kelv {

// The counter starts at 1 and is incremented before use, so the first item made gets 2.
MediaItem::MediaItem() : mUniqueID(++sUniqueIDCounter) { Reset(); }

MediaItem::MediaItem(const MediaItem& other) : mUniqueID(++sUniqueIDCounter) { CopyFrom(&other); }

MediaItem& MediaItem::operator=(const MediaItem& other) {
    CopyFrom(&other);
    return *this;
}

void MediaItem::Reset() {
    mDate.clear();
    mAssetID.clear();
    mAssetURI.clear();
    mAssetFileName.clear();
    mAssetVersion.clear();
    mAudioAssetID.clear();
    mAudioAssetURI.clear();
    mAudioAssetFileName.clear();
    mIsAvailableOffline = false;
    mMediaFormat = MediaFormatEnum::Unknown;
    mMediaName.clear();
}

void MediaItem::CopyFrom(const MediaItem* copyFrom) {
    // Must precede Reset, or self-assignment would erase the values about to be copied.
    if (copyFrom == this) return;
    Reset();
    if (!copyFrom) return;
    mDate = copyFrom->mDate;
    mAssetID = copyFrom->mAssetID;
    mAssetURI = copyFrom->mAssetURI;
    mAssetFileName = copyFrom->mAssetFileName;
    mAssetVersion = copyFrom->mAssetVersion;
    mAudioAssetID = copyFrom->mAudioAssetID;
    mAudioAssetURI = copyFrom->mAudioAssetURI;
    mAudioAssetFileName = copyFrom->mAudioAssetFileName;
    mIsAvailableOffline = copyFrom->mIsAvailableOffline;
    mMediaFormat = copyFrom->mMediaFormat;
    mMediaName = copyFrom->mMediaName;
}

}  // namespace kelv
