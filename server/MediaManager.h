#pragma once
// MediaManager: the media list — one MediaItem per asset of the current practice plan whose type
// the app knows, in the plan's order, with the file and offline information the stored-asset
// registry holds and the narration audio found among its supporting assets. The main screen shows
// it; the 3D scenes look an item up by its unique identifier. Start-up position 11, kept for the
// whole run.
//
// The list is rebuilt on the events UpdateMediaItemsFromUserSession and
// UserChangedTeamAndPracticePlan, after which UpdatePracticePlanUIFromMediaManager is queued.
// Items are handed out as the manager's own (shared) objects, replaced as a whole at each rebuild.

#include "core/EventManager.h"
#include "core/InitializationStep.h"
#include "core/Singleton.h"
#include "server/CommunicationPackages.h"
#include "server/MediaItem.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

class MediaManager : public Singleton<MediaManager> {
public:
    using MediaFormatEnum = MediaItem::MediaFormatEnum;
    using MediaItemPtr = std::shared_ptr<MediaItem>;

    // ========================================================================================
    // [SECTION] Items
    // ========================================================================================
    int GetNumItems() const { return static_cast<int>(mItems.size()); }
    // nullptr outside 0..count-1.
    MediaItemPtr GetItemFromIndex(int index) const;
    // The first item with that unique identifier, or nullptr.
    MediaItemPtr GetItemFromID(int32_t mediaID) const;
    // The first item with that asset identifier; nullptr for a blank one or none.
    MediaItemPtr GetItemFromAssetID(const std::string& assetID) const;
    // False for no item.
    bool AddMediaItem(MediaItemPtr mediaItem);
    void ClearAllMediaItems() { mItems.clear(); }

    // ========================================================================================
    // [SECTION] Building the list
    // ========================================================================================
    // Empties the list and makes one item per known asset of the current session's current
    // practice plan (none without a plan).
    void UpdateMediaItemsFromUserSession();
    // The item of one plan asset; nullptr for no package or a type the app does not know.
    MediaItemPtr CreateMediaItemFromPracticePlanAsset(
        const CommunicationPackages::PracticePlanAssetPackage* assetPackage) const;

    // The format of a server type word (exact case); Unknown for anything else.
    static MediaFormatEnum GetMediaFormatEnumFromInternetAPIString(std::string_view assetTypeString);
    // Whether the format has files to download; false for an undefined value.
    static bool DoesMediaHaveAssociatedFiles(MediaFormatEnum mediaFormat);
    // Whether the format opens in the app; false for an undefined value.
    static bool CanMediaBeUsedInApp(MediaFormatEnum mediaFormat);

    // The event broadcast's subscriber.
    void HandleBroadcastEvent(EventManager::EventTypeEnum eventType,
                              const EventManager::EventPayload& payload);

protected:
    void Awake() override;
    void OnDestroy() override;
    // Unsubscribes; the manager stays available to the other quit handlers.
    void OnApplicationQuit() override;

private:
    void Unsubscribe();
    std::vector<MediaItemPtr> mItems;
    bool mSubscribed = false;
};

class MediaManagerInitializationStep : public SingletonInitializationStep<MediaManager> {
public:
    MediaManagerInitializationStep()
        : SingletonInitializationStep("MediaManagerInitializationStep",
                                      InitializationStepEnum::MediaManager) {}
};

}  // namespace kelv
