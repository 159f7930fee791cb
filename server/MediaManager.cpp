/*
 * Turns the assets of the current practice plan into shared media items and answers lookups on
 * them. One constant table holds the server word of a format, whether it has files and whether the
 * app can open it; item creation and the static format queries both read it. Two broadcast events
 * lead to a full rebuild, which clears the list, refills it from the session's plan and then
 * queues a user interface event.
 */
#include "server/MediaManager.h"

#include "core/StorageManager.h"
#include "core/StoredAsset.h"
#include "core/VString.h"
#include "server/UserState.h"

#include <optional>

namespace kelv {

namespace {

using MediaFormat = MediaItem::MediaFormatEnum;
using EventType = EventManager::EventTypeEnum;

struct FormatRow {
    MediaFormat format;
    std::string_view serverType;
    bool hasFiles;
    bool usableInApp;
};

// Unknown has no row, so both format queries answer false for it, and a server word not listed
// here turns into Unknown. Lookups take the first match, so formats and words must stay unique.
constexpr FormatRow kFormats[] = {
    {MediaFormat::Audio, "audio", true, false},
    {MediaFormat::CoachBreak, "coachbreak", false, true},
    {MediaFormat::Comment, "comment", false, true},
    {MediaFormat::Document, "document", true, false},
    {MediaFormat::Image, "image", true, true},
    {MediaFormat::Link, "link", false, false},
    {MediaFormat::Other, "other", false, false},
    {MediaFormat::Playbook, "playbook", true, true},
    {MediaFormat::Technique, "technique", true, true},
    {MediaFormat::Video, "video", true, false},
    {MediaFormat::WaterBreak, "waterbreak", false, true},
};

const FormatRow* RowOf(MediaFormat format) {
    for (const FormatRow& row : kFormats) {
        if (row.format == format) return &row;
    }
    return nullptr;
}

std::optional<StoredAsset> StoredAssetOf(const std::string& assetID) {
    const StorageManager* registry = StorageManager::Instance();
    if (!registry) return std::nullopt;
    return registry->GetAssetFromID(assetID);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Items

MediaManager::MediaItemPtr MediaManager::GetItemFromIndex(int index) const {
    // The range is checked on the signed value, since -1 cast to size_t would become a huge index.
    // With three items, 0 to 2 pass and 3 gives nullptr.
    if (index < 0 || index >= GetNumItems()) return nullptr;
    return mItems[static_cast<size_t>(index)];
}

MediaManager::MediaItemPtr MediaManager::GetItemFromID(int32_t mediaID) const {
    for (const MediaItemPtr& item : mItems) {
        if (item->GetMediaUniqueID() == mediaID) return item;
    }
    return nullptr;
}

MediaManager::MediaItemPtr MediaManager::GetItemFromAssetID(const std::string& assetID) const {
    if (VString::IsBlank(assetID)) return nullptr;
    for (const MediaItemPtr& item : mItems) {
        if (item->GetAssetID() == assetID) return item;
    }
    return nullptr;
}

bool MediaManager::AddMediaItem(MediaItemPtr mediaItem) {
    // Keeps null out of the list, because the identifier lookups dereference entries without a
    // check.
    if (!mediaItem) return false;
    // Duplicates are accepted, and the earlier item wins in lookups. An item added here lasts only
    // until the next rebuild, which clears the whole list.
    mItems.push_back(std::move(mediaItem));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Formats

MediaFormat MediaManager::GetMediaFormatEnumFromInternetAPIString(std::string_view assetTypeString) {
    for (const FormatRow& row : kFormats) {
        if (row.serverType == assetTypeString) return row.format;
    }
    return MediaFormat::Unknown;
}

bool MediaManager::DoesMediaHaveAssociatedFiles(MediaFormat mediaFormat) {
    const FormatRow* row = RowOf(mediaFormat);
    return row && row->hasFiles;
}

bool MediaManager::CanMediaBeUsedInApp(MediaFormat mediaFormat) {
    const FormatRow* row = RowOf(mediaFormat);
    return row && row->usableInApp;
}

// ---------------------------------------------------------------------------------------------
// Building the list

MediaManager::MediaItemPtr MediaManager::CreateMediaItemFromPracticePlanAsset(
    const CommunicationPackages::PracticePlanAssetPackage* assetPackage) const {
    if (!assetPackage) return nullptr;
    const MediaFormat format = GetMediaFormatEnumFromInternetAPIString(assetPackage->mAssetFormat);
    if (format == MediaFormat::Unknown) return nullptr;

    auto item = std::make_shared<MediaItem>();
    item->SetMediaFormat(format);
    auto takePackage = [&] {
        item->SetAssetFileName(assetPackage->mAssetFileName);
        item->SetAssetID(assetPackage->mAssetID);
        item->SetAssetName(assetPackage->mAssetName);
        item->SetAssetVersion(assetPackage->mAssetVersion);
    };
    if (!DoesMediaHaveAssociatedFiles(format)) {
        takePackage();
        item->SetIsAvailableOffline(true);
        return item;
    }

    const std::optional<StoredAsset> stored = StoredAssetOf(assetPackage->mAssetID);
    if (!stored) {
        takePackage();
        item->SetIsAvailableOffline(false);
        return item;
    }
    // From here the registry's values are used instead of the package's, so name, file and version
    // describe the stored copy even when the plan's package differs.
    item->SetAssetFileName(stored->GetAssetFileName());
    item->SetAssetID(stored->GetAssetID());
    item->SetAssetName(stored->GetAssetName());
    item->SetAssetVersion(stored->GetVersion());
    item->SetIsAvailableOffline(stored->GetAvailable());
    // Only the first audio entry is used: for supporting assets image, audio A, audio B the item
    // gets A. An item whose main file is not stored has returned above and carries no narration.
    for (const auto& supporting : assetPackage->mSupportingAssets) {
        if (StoredAsset::GetFileFormatEnumFromInternetAPIString(supporting.mAssetFormat) !=
            StoredAsset::FileFormatEnum::Audio) {
            continue;
        }
        // The identifier is set even when the audio is not stored; only the file name depends on
        // the registry.
        item->SetAudioAssetID(supporting.mAssetID);
        if (const std::optional<StoredAsset> audio = StoredAssetOf(supporting.mAssetID)) {
            item->SetAudioAssetFileName(audio->GetAssetFileName());
        }
        break;
    }
    return item;
}

void MediaManager::UpdateMediaItemsFromUserSession() {
    // Clearing comes first, so a missing user state or plan leaves an empty list instead of the
    // previous plan's items.
    ClearAllMediaItems();
    const UserState* userState = UserState::Instance();
    if (!userState) return;
    const UserState::SessionPtr session = userState->GetCurrentSession();
    const auto* plan = session->GetPracticePlan(session->GetCurrentPracticePlanID());
    if (!plan) return;
    for (const auto& asset : plan->mPracticePlanAssets) {
        // Assets of unknown format are skipped, so an item's index can be lower than its asset's
        // position in the plan.
        if (MediaItemPtr item = CreateMediaItemFromPracticePlanAsset(&asset))
            mItems.push_back(std::move(item));
    }
}

// ---------------------------------------------------------------------------------------------
// Events

void MediaManager::Awake() {
    EventManager::AddOnEvent(EventManager::EventCallback::Bind(this, &MediaManager::HandleBroadcastEvent));
    mSubscribed = true;
}

void MediaManager::Unsubscribe() {
    // Both quitting and destruction come here; the flag makes the second call do nothing.
    if (!mSubscribed) return;
    mSubscribed = false;
    // Once the event manager is gone (the app quitting, or torn down) there is nothing to leave.
    if (EventManager::IsApplicationQuitting()) return;
    EventManager::RemoveOnEvent(EventManager::EventCallback::Bind(this, &MediaManager::HandleBroadcastEvent));
}

void MediaManager::OnDestroy() { Unsubscribe(); }

void MediaManager::OnApplicationQuit() { Unsubscribe(); }

void MediaManager::HandleBroadcastEvent(EventType eventType, const EventManager::EventPayload& /*payload*/) {
    if (eventType != EventType::UpdateMediaItemsFromUserSession &&
        eventType != EventType::UserChangedTeamAndPracticePlan) {
        return;
    }
    // The rebuild is finished before the event is queued, so its receivers find the new list. That
    // event is not one of the two handled here, so it starts no further rebuild.
    UpdateMediaItemsFromUserSession();
    if (EventManager* events = EventManager::Instance()) {
        events->AddToBroadcastQueue(EventType::UpdatePracticePlanUIFromMediaManager);
    }
}

}  // namespace kelv
