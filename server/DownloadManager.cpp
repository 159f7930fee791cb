/*
 * Queues fetches of asset files, asset descriptions and searches, starts them against a limit and
 * answers the callers' callbacks. An Add call joins a matching request or puts a new one into
 * mRequestsToAddQueue; the periodic review, driven by Update, moves it to mDownloadRequestQueue
 * and sends it. A file asked for by ID takes two transfers, first its location and then the bytes,
 * which wait in mFetchedFiles until Update stores them. Replies reach their request through a weak
 * pointer, so one for a dropped request is ignored. mManagingQueuesLock covers the two queues and
 * the cancel flags, mLock a request's callback lists; where both are held, the queue lock is taken
 * first.
 */
#include "server/DownloadManager.h"

#include "core/CommunicationConstants.h"
#include "core/GoLiveAndDebuggingConstants.h"
#include "core/StorageManager.h"
#include "core/StoredAsset.h"
#include "core/VFile.h"
#include "core/VString.h"
#include "platform/log/Log.h"
#include "platform/net/Url.h"
#include "platform/scene/Engine.h"
#include "server/UserState.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <utility>

namespace kelv {

namespace {

using CC = CommunicationConstants;
using RequestStateEnum = DownloadManager::DownloadRequest::State;
using Status = DownloadManager::DownloadStatus;
using CommStatus = CommunicationManager::CommunicationStatus;
using WeakRequest = std::weak_ptr<DownloadManager::DownloadRequest>;

// Asset identifiers name local files ("{id}.{ext}"): one that could climb out of the data folder or
// collapse onto another asset's name is refused.
bool IsUsableAssetID(std::string_view assetID) {
    // The dots are refused only as the whole identifier. One like "a..b" passes, since without a
    // separator its dots are just part of a file name.
    if (VString::IsBlank(assetID) || assetID == "." || assetID == "..") return false;
    return std::none_of(assetID.begin(), assetID.end(), [](char c) {
        // Plain char may be signed. A UTF-8 byte such as 0xC3 would then be -61 and fall below
        // 0x20, so identifiers with accented letters would be refused without this cast.
        const auto u = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || u < 0x20 || u == 0x7f;
    });
}

// The name comes from the asset's ID and format, not from the server's file name: ID "a1" with the
// extension "png" gives "a1.png". Registering a description and storing the file both use it, so
// the two agree on the name.
std::string LocalFileNameOf(const CommunicationPackages::AssetPackage& package) {
    return package.mID + "." + CommunicationManager::GetAssetExtensionFromFormat(package.mFormat);
}

// Null when there is no CommunicationManager, so callers test the result before use.
HttpClient* Client() {
    CommunicationManager* comms = CommunicationManager::Instance();
    return comms ? &comms->GetHttpClient() : nullptr;
}

}  // namespace

// ============================================================================================
// [SECTION] Requests
// ============================================================================================

DownloadManager::DownloadRequest::DownloadRequest() : mUniqueID(++sUniqueIDCounter) {}

// Returns the request to its empty state but keeps mUniqueID and mIntakeSerial. The transfer
// number is only forgotten here; aborting a running transfer is done by CancelRequest.
void DownloadManager::DownloadRequest::Reset() {
    std::lock_guard lock(mLock);
    mAssetPackage.Reset();
    mAssetSearchPackage.Reset();
    mAssetSearchString.clear();
    mDownloadScope = Scope::AssetFile;
    mDownloadData.clear();
    mUserDownloadCallbacks.clear();
    mUserDownloadCallbacksCompleted = false;
    mUserSearchCallbacks.clear();
    mUserSearchCallbacksCompleted = false;
    mHTTPRequest = 0;
    mState = RequestStateEnum::Unknown;
}

// ============================================================================================
// [SECTION] Life
// ============================================================================================

void DownloadManager::Awake() {
    std::lock_guard lock(mManagingQueuesLock);
    // The queues are emptied without calling the callbacks of the requests in them.
    mRequestsToAddQueue.clear();
    mDownloadRequestQueue.clear();
    // With zero the first Update whose frame time is above zero runs a review at once, since 0
    // minus that time is already negative.
    mQueueReviewTimeout = 0.f;
}

// Fetched files are handled in each frame, the queue only when the countdown falls below zero.
// Storing comes first, so a request completed in this frame can be removed by a review in the same
// frame. The countdown restarts from the full interval, and time beyond zero is not carried over.
void DownloadManager::Update() {
    StoreFetchedFiles();
    mQueueReviewTimeout -= Time::DeltaTime();
    if (mQueueReviewTimeout < 0.f) {
        ReviewDownloadQueue();
        mQueueReviewTimeout = CC::TimeBetweenDownloadQueueReviewsInSeconds;
    }
}

// ============================================================================================
// [SECTION] Adding and joining
// ============================================================================================

template <class Match>
DownloadManager::DownloadRequestPtr DownloadManager::FindFirst(Match match) const {
    // The lock is held over both lists, so a request that a review moves from one to the other
    // cannot be missed in between. The queued list is searched first and thus the older request
    // wins. Unlike Join, this also returns cancelled and completed requests that are still listed.
    // The match runs under both locks, so keep it to a plain comparison.
    std::lock_guard lock(mManagingQueuesLock);
    for (const RequestList* list : {&mDownloadRequestQueue, &mRequestsToAddQueue}) {
        for (const DownloadRequestPtr& request : *list) {
            std::lock_guard requestLock(request->mLock);
            if (match(*request)) return request;
        }
    }
    return nullptr;
}

template <class Callback, class Match>
DownloadManager::ListStatus DownloadManager::Join(Match match, Callback userCallback, UserData userData,
                                                  int32_t& downloadRequestID) {
    std::lock_guard lock(mManagingQueuesLock);
    // Either flag counts, because a review clears them at different points: the one for unqueued
    // requests at intake, the other when it handles the queue. In between, queued requests are
    // still waiting to be cancelled.
    const bool cancelPending = mCancelAllRequests || mCancelAllUnQueuedRequests;
    for (RequestList* list : {&mDownloadRequestQueue, &mRequestsToAddQueue}) {
        for (const DownloadRequestPtr& request : *list) {
            std::lock_guard requestLock(request->mLock);
            // A request that a pending CancelAll will take is no longer joined: the caller
            // came after the cancel and must not be cancelled with it.
            if (request->mState == RequestStateEnum::Cancelled ||
                (cancelPending && request->mIntakeSerial <= mCancelAllUpToSerial)) {
                // The search goes on past such a request, because a newer one for the same asset
                // may follow. With a pending cancel up to serial 5, a match with serial 5 is
                // passed over and one with serial 6 is joined.
                continue;
            }
            if (!match(*request)) continue;
            // Set before the tests below, so a caller that gets AlreadyCompleted still learns
            // which request it was.
            downloadRequestID = request->mUniqueID;
            // Decided at compile time: a search callback does not fit the download list and the
            // other way round, so the unused branch must not be compiled.
            if constexpr (std::is_same_v<Callback, SearchRequestCallback>) {
                // The flag is set under the same mLock in which the callbacks are copied for
                // calling. A callback added before that is in the copy, and one that comes later
                // is refused here instead of waiting for an answer that has already gone out.
                if (request->mUserSearchCallbacksCompleted) return ListStatus::AlreadyCompleted;
                request->mUserSearchCallbacks.emplace_back(std::move(userCallback), std::move(userData));
            } else {
                if (request->mUserDownloadCallbacksCompleted) return ListStatus::AlreadyCompleted;
                request->mUserDownloadCallbacks.emplace_back(std::move(userCallback), std::move(userData));
            }
            return ListStatus::Success;
        }
    }
    return ListStatus::DoesNotExist;
}

// Serials are handed out under the queue lock, so they rise in the order of arrival, which the
// cancel test relies on. The request stays in the intake list until a review takes it over.
void DownloadManager::Enqueue(const DownloadRequestPtr& downloadRequest) {
    std::lock_guard lock(mManagingQueuesLock);
    downloadRequest->mIntakeSerial = mNextIntakeSerial++;
    mRequestsToAddQueue.push_back(downloadRequest);
}

// Only file requests match. When just the description of an asset is under way, a caller who wants
// the file gets a request of its own.
DownloadManager::ListStatus DownloadManager::AddToDownloadRequestByAssetID(
    std::string_view assetID, DownloadRequestCallback userCallback, UserData userData,
    int32_t& downloadRequestID) {
    return Join(
        [&](const DownloadRequest& r) {
            return r.mDownloadScope == Scope::AssetFile && r.mAssetPackage.mID == assetID;
        },
        std::move(userCallback), std::move(userData), downloadRequestID);
}

// The address is compared exactly. A request made by ID can match too, once its location reply has
// filled in mServerLocation.
DownloadManager::ListStatus DownloadManager::AddToDownloadRequestByAssetURL(
    std::string_view assetURL, DownloadRequestCallback userCallback, UserData userData,
    int32_t& downloadRequestID) {
    return Join(
        [&](const DownloadRequest& r) {
            return r.mDownloadScope == Scope::AssetFile && r.mAssetPackage.mServerLocation == assetURL;
        },
        std::move(userCallback), std::move(userData), downloadRequestID);
}

// The text is compared exactly, so a difference in case or spacing makes a separate search.
DownloadManager::ListStatus DownloadManager::AddToSearchRequestBySearchString(
    std::string_view searchString, SearchRequestCallback userSearchCallback, UserData userData,
    int32_t& downloadRequestID) {
    return Join(
        [&](const DownloadRequest& r) {
            return r.mDownloadScope == Scope::AssetSearch && r.mAssetSearchString == searchString;
        },
        std::move(userSearchCallback), std::move(userData), downloadRequestID);
}

// If a file request for the same asset can be joined, no description request is made, and the
// callback is answered when that file request finishes.
DownloadManager::ListStatus DownloadManager::AddDescriptionRequestUsingAssetID(
    std::string_view assetID, DownloadRequestCallback userCallback, UserData userData,
    int32_t& downloadRequestID) {
    return AddRequestUsingAssetID(assetID, Scope::AssetDescription, std::move(userCallback), std::move(userData),
                                  downloadRequestID);
}

DownloadManager::ListStatus DownloadManager::AddDownloadRequestUsingAssetID(
    std::string_view assetID, DownloadRequestCallback userCallback, UserData userData,
    int32_t& downloadRequestID) {
    return AddRequestUsingAssetID(assetID, Scope::AssetFile, std::move(userCallback), std::move(userData),
                                  downloadRequestID);
}

// The common path for descriptions and files: check the identifier, try to join, and only then
// create a request. The ID is set to 0 first, so a refused call does not leave an old number in
// the caller's variable.
DownloadManager::ListStatus DownloadManager::AddRequestUsingAssetID(std::string_view assetID, Scope scope,
                                                                    DownloadRequestCallback userCallback,
                                                                    UserData userData, int32_t& downloadRequestID) {
    downloadRequestID = 0;
    if (!IsUsableAssetID(assetID)) return ListStatus::InvalidRequest;
    // The callback and its data are copied here, not moved, because they are needed again below
    // when nothing matches.
    const ListStatus joined =
        AddToDownloadRequestByAssetID(assetID, userCallback, userData, downloadRequestID);
    if (joined != ListStatus::DoesNotExist) return joined;

    auto request = std::make_shared<DownloadRequest>();
    request->mAssetPackage.mID = assetID;
    request->mDownloadScope = scope;
    // The starting state decides the route. Here the server must first be asked for the location,
    // which both scopes need.
    request->mState = RequestStateEnum::InQueueAssetLocationRequest;
    // No lock is needed yet: until Enqueue puts it in a list, no other code can reach the request.
    request->mUserDownloadCallbacks.emplace_back(std::move(userCallback), std::move(userData));
    downloadRequestID = request->mUniqueID;
    Enqueue(request);
    return ListStatus::Success;
}

// The location is known already, so the request starts at the file fetch and skips the location
// step. Joining goes by address, yet the ID must be usable as well because it names the local
// file.
DownloadManager::ListStatus DownloadManager::AddDownloadRequestUsingAssetURL(
    const CP::AssetPackage* assetPackage, DownloadRequestCallback userCallback, UserData userData,
    int32_t& downloadRequestID) {
    downloadRequestID = 0;
    if (!assetPackage || !IsUsableAssetID(assetPackage->mID) ||
        VString::IsBlank(assetPackage->mServerLocation)) {
        return ListStatus::InvalidRequest;
    }
    const ListStatus joined = AddToDownloadRequestByAssetURL(assetPackage->mServerLocation, userCallback,
                                                             userData, downloadRequestID);
    if (joined != ListStatus::DoesNotExist) return joined;

    auto request = std::make_shared<DownloadRequest>();
    request->mAssetPackage.CopyFrom(assetPackage);
    request->mDownloadScope = Scope::AssetFile;
    request->mState = RequestStateEnum::InQueueAssetDownload;
    request->mUserDownloadCallbacks.emplace_back(std::move(userCallback), std::move(userData));
    downloadRequestID = request->mUniqueID;
    Enqueue(request);
    return ListStatus::Success;
}

// Asks for more than the overload it ends in: format, file name and name must be non-blank too,
// while description and version may be empty. The characters of the ID are checked by that
// overload.
DownloadManager::ListStatus DownloadManager::AddDownloadRequestUsingAssetURL(
    std::string_view assetID, std::string_view assetDescription, std::string_view assetFileName,
    std::string_view assetFormat, std::string_view assetName, std::string_view assetServerLocation,
    std::string_view assetVersion, DownloadRequestCallback userCallback, UserData userData,
    int32_t& downloadRequestID) {
    downloadRequestID = 0;
    if (VString::IsBlank(assetID) || VString::IsBlank(assetFormat) || VString::IsBlank(assetFileName) ||
        VString::IsBlank(assetName) || VString::IsBlank(assetServerLocation)) {
        return ListStatus::InvalidRequest;
    }
    // A local is enough, since the request keeps its data in a package of its own and not by this
    // pointer.
    CP::AssetPackage package;
    package.mID = assetID;
    package.mDescription = assetDescription;
    package.mFileName = assetFileName;
    package.mFormat = assetFormat;
    package.mName = assetName;
    package.mServerLocation = assetServerLocation;
    package.mVersion = assetVersion;
    return AddDownloadRequestUsingAssetURL(&package, std::move(userCallback), std::move(userData),
                                           downloadRequestID);
}

// Needs a single transfer, with no file step after it. A blank text is refused before any request
// is looked for or made.
DownloadManager::ListStatus DownloadManager::AddSearchRequestUsingSearchString(
    std::string_view searchString, SearchRequestCallback userSearchCallback, UserData userData,
    int32_t& downloadRequestID) {
    downloadRequestID = 0;
    if (VString::IsBlank(searchString)) return ListStatus::InvalidRequest;
    const ListStatus joined =
        AddToSearchRequestBySearchString(searchString, userSearchCallback, userData, downloadRequestID);
    if (joined != ListStatus::DoesNotExist) return joined;

    auto request = std::make_shared<DownloadRequest>();
    request->mAssetSearchString = searchString;
    request->mDownloadScope = Scope::AssetSearch;
    request->mState = RequestStateEnum::InQueueAssetSearchRequest;
    request->mUserSearchCallbacks.emplace_back(std::move(userSearchCallback), std::move(userData));
    downloadRequestID = request->mUniqueID;
    Enqueue(request);
    return ListStatus::Success;
}

// ============================================================================================
// [SECTION] Cancelling and finding
// ============================================================================================

void DownloadManager::CancelAll() {
    // Nothing is cancelled here, and no callback is made from this call. The flags are carried out
    // by a review.
    std::lock_guard lock(mManagingQueuesLock);
    mCancelAllRequests = true;
    mCancelAllUnQueuedRequests = true;
    // The last serial handed out so far. With mNextIntakeSerial at 8 the cancel reaches up to 7; a
    // request added afterwards gets 8 and is left alone.
    mCancelAllUpToSerial = mNextIntakeSerial - 1;
}

// The state is set first, so that a reply still on its way finds the request cancelled and leaves
// it so. Both kinds of callback are then performed; the kind the request does not use has an empty
// list and returns at once.
void DownloadManager::CancelRequest(const DownloadRequestPtr& downloadRequest) {
    HttpRequestId transfer = 0;
    {
        std::lock_guard lock(downloadRequest->mLock);
        downloadRequest->mState = RequestStateEnum::Cancelled;
        // The number is taken out and cleared in one step under the lock, so a second cancel finds
        // 0 and does not abort the transfer again.
        transfer = std::exchange(downloadRequest->mHTTPRequest, 0);
    }
    // Done after releasing mLock, since reply handlers take that lock on the same request.
    if (transfer != 0) {
        // A failing abort is only logged, so the callers below still get their Cancelled answer.
        try {
            if (HttpClient* client = Client()) client->Abort(transfer);
        } catch (const std::exception& e) {
            Log::Error(Format("DownloadManager.ReviewDownloadQueue.1: Abort error [{0}]", e.what()));
        }
    }
    PerformUserDownloadCallbacks(downloadRequest, Status::Cancelled);
    PerformUserSearchCallbacks(downloadRequest, Status::Cancelled);
}

// Goes by the ID alone, so a description request can be returned as well as a file request.
DownloadManager::DownloadRequestPtr DownloadManager::FindDownloadRequestByAssetID(
    std::string_view assetID) const {
    if (VString::IsBlank(assetID)) return nullptr;
    return FindFirst([&](const DownloadRequest& r) { return r.mAssetPackage.mID == assetID; });
}

DownloadManager::DownloadRequestPtr DownloadManager::FindDownloadRequestByAssetSearchString(
    std::string_view searchString) const {
    // Requests that are not searches have an empty search text, and without this test an empty
    // argument would match the first of them.
    if (VString::IsBlank(searchString)) return nullptr;
    return FindFirst([&](const DownloadRequest& r) { return r.mAssetSearchString == searchString; });
}

DownloadManager::DownloadRequestPtr DownloadManager::FindDownloadRequestByAssetURL(
    std::string_view assetURL) const {
    // A request by ID has no address until its location reply arrives, so an empty argument would
    // find it.
    if (VString::IsBlank(assetURL)) return nullptr;
    return FindFirst([&](const DownloadRequest& r) { return r.mAssetPackage.mServerLocation == assetURL; });
}

DownloadManager::DownloadRequestPtr DownloadManager::FindDownloadRequestByDownloadID(
    int32_t downloadID) const {
    return FindFirst([&](const DownloadRequest& r) { return r.mUniqueID == downloadID; });
}

// Includes finished requests that a review has not removed yet.
size_t DownloadManager::GetNumQueuedRequests() const {
    std::lock_guard lock(mManagingQueuesLock);
    return mDownloadRequestQueue.size();
}

size_t DownloadManager::GetNumRequestsToAdd() const {
    std::lock_guard lock(mManagingQueuesLock);
    return mRequestsToAddQueue.size();
}

// ============================================================================================
// [SECTION] Status and callbacks
// ============================================================================================

DownloadManager::DownloadStatus DownloadManager::ConvertToDownloadStatusFromCommunicationStatus(
    CommunicationStatus communicationStatus) {
    // A value outside the enumeration is kept apart as Unknown, whereas a defined status without a
    // case of its own becomes Failure.
    if (!VEnum::IsDefined(communicationStatus)) return Status::Unknown;
    switch (communicationStatus) {
        case CommStatus::Success:
            return Status::Success;
        case CommStatus::InvalidLogin:
        case CommStatus::NotLoggedIn:
            return Status::NotLoggedIn;
        case CommStatus::AbortedCommunication:
            return Status::Cancelled;
        case CommStatus::ConnectionTimedOut:
        case CommStatus::ServerReponseTimedOut:
            return Status::Timeout;
        case CommStatus::ResourceNotFound:
            return Status::AssetNotFoundAtServer;
        default:
            return Status::Failure;
    }
}

// Takes the callbacks and marks them as done under the lock, then calls them without it, so a
// callback may use the manager or this request. With an empty list it returns without setting the
// flag.
void DownloadManager::PerformUserDownloadCallbacks(const DownloadRequestPtr& downloadRequest,
                                                   DownloadStatus downloadStatus) {
    if (!downloadRequest || !VEnum::IsDefined(downloadStatus)) return;
    std::vector<DownloadRequestCallbackData> callbacks;
    {
        std::lock_guard lock(downloadRequest->mLock);
        // Once only: a cancelled request whose reply still comes must not answer twice.
        if (downloadRequest->mUserDownloadCallbacksCompleted ||
            downloadRequest->mUserDownloadCallbacks.empty())
            return;
        callbacks = DownloadRequestCallbackData::CopyList(&downloadRequest->mUserDownloadCallbacks);
        downloadRequest->mUserDownloadCallbacksCompleted = true;
    }
    // A copy, so that a callback that queues more work cannot change what the others receive.
    const CP::AssetPackage package = downloadRequest->mAssetPackage;
    for (const DownloadRequestCallbackData& callback : callbacks) {
        // Add calls accept an empty callback, and calling one would throw.
        if (!callback.mUserCallback) continue;
        // Each call has its own try, so one callback that throws does not keep the others from
        // their answer.
        try {
            callback.mUserCallback(downloadStatus, package, callback.mUserData);
        } catch (const std::exception& e) {
            Log::Error(Format("DownloadManager.PerformUserDownloadCallbacks.1: Download callback error [{0}]",
                              e.what()));
        } catch (...) {
            Log::Error(
                "DownloadManager.PerformUserDownloadCallbacks.1: Download callback error [unknown "
                "exception]");
        }
    }
}

void DownloadManager::PerformUserSearchCallbacks(const DownloadRequestPtr& downloadRequest,
                                                 DownloadStatus downloadStatus) {
    CallSearchCallbacks(downloadRequest, downloadStatus,
                        "DownloadManager.PerformUserSearchCallbacks.1: Download callback error [{0}]");
}

// The search counterpart of PerformUserDownloadCallbacks, with the same once-only rule. The
// pattern is passed in so that the log tells which path made the call; its {0} takes the error
// text.
void DownloadManager::CallSearchCallbacks(const DownloadRequestPtr& downloadRequest,
                                          DownloadStatus downloadStatus, std::string_view errorPattern) {
    if (!downloadRequest || !VEnum::IsDefined(downloadStatus)) return;
    std::vector<SearchRequestCallbackData> callbacks;
    {
        std::lock_guard lock(downloadRequest->mLock);
        if (downloadRequest->mUserSearchCallbacksCompleted || downloadRequest->mUserSearchCallbacks.empty())
            return;
        callbacks = SearchRequestCallbackData::CopyList(&downloadRequest->mUserSearchCallbacks);
        downloadRequest->mUserSearchCallbacksCompleted = true;
    }
    const CP::AssetSearchPackage package = downloadRequest->mAssetSearchPackage;
    for (const SearchRequestCallbackData& callback : callbacks) {
        if (!callback.mUserCallback) continue;
        try {
            callback.mUserCallback(downloadStatus, package, callback.mUserData);
        } catch (const std::exception& e) {
            Log::Error(Format(errorPattern, e.what()));
        } catch (...) {
            Log::Error(Format(errorPattern, "unknown exception"));
        }
    }
}

// ============================================================================================
// [SECTION] Review
// ============================================================================================

void DownloadManager::ReviewDownloadQueue() {
    // 1. Intake, only when the lock is free; what a pending CancelAll takes is cancelled here.
    RequestList cancelledUnqueued;
    {
        std::unique_lock lock(mManagingQueuesLock, std::try_to_lock);
        if (lock.owns_lock()) {
            for (DownloadRequestPtr& request : mRequestsToAddQueue) {
                // The serial is compared besides the flag, since requests may have arrived after
                // CancelAll; those go on to the queue in their order.
                if (mCancelAllUnQueuedRequests && request->mIntakeSerial <= mCancelAllUpToSerial) {
                    cancelledUnqueued.push_back(std::move(request));
                } else {
                    mDownloadRequestQueue.push_back(std::move(request));
                }
            }
            mRequestsToAddQueue.clear();
            // Cleared only when the lock was obtained. If the intake was skipped, the cancel stays
            // pending for a later review.
            mCancelAllUnQueuedRequests = false;
        }
    }
    // Runs without the queue lock, because a callback may add a request, which takes that lock.
    for (const DownloadRequestPtr& request : cancelledUnqueued) CancelRequest(request);

    // 2. and 3. Nothing queued, or a pending CancelAll: cancel what it takes and end the review.
    RequestList cancelled;
    bool cancelledAll = false;
    {
        std::lock_guard lock(mManagingQueuesLock);
        if (mDownloadRequestQueue.empty()) {
            // With nothing queued the cancel has no more work here. Left set, the flag would make
            // Join go on treating a cancel as pending.
            mCancelAllRequests = false;
            return;
        }
        if (mCancelAllRequests) {
            mCancelAllRequests = false;
            cancelledAll = true;
            RequestList kept;
            for (DownloadRequestPtr& request : mDownloadRequestQueue) {
                if (request->mIntakeSerial > mCancelAllUpToSerial) {
                    // With a cancel up to serial 4 and requests 3, 4 and 5 queued, 5 is kept and
                    // the other two leave the list.
                    kept.push_back(std::move(request));  // added after the CancelAll
                } else if (request->mState != RequestStateEnum::Completed) {
                    cancelled.push_back(std::move(request));
                }
            }
            // Completed requests up to that serial are in neither list, so they drop out here
            // without a second answer.
            mDownloadRequestQueue = std::move(kept);
        }
    }
    if (cancelledAll) {
        for (const DownloadRequestPtr& request : cancelled) CancelRequest(request);
        // The kept requests are not started in this review but wait for a later one.
        return;
    }

    // 4. The walk, over a snapshot: callbacks made on the way may add work (taken in next time).
    RequestList snapshot;
    {
        std::lock_guard lock(mManagingQueuesLock);
        // The copied pointers also keep each request alive during the walk, even if it leaves the
        // queue meanwhile.
        snapshot = mDownloadRequestQueue;
    }
    // The tests below use > kLimit: with 5 counted, 5 > 5 is false and a sixth is started, while
    // at 6 the test holds. Locations and searches share one counter and file fetches have another,
    // so neither group uses up the other's places.
    constexpr int kLimit = CC::MaxNumSimultaneousDownloads - 1;  // start while at most 5 are counted
    int finished = 0;
    int locationsAndSearches = 0;
    int fetches = 0;
    CommunicationManager* comms = CommunicationManager::Instance();
    // The reply handlers hold this reference and ask it for the manager when they run, so a reply
    // that comes after the manager is gone does nothing.
    const Ref<DownloadManager> self = GetRef<DownloadManager>();
    for (const DownloadRequestPtr& request : snapshot) {
        // With both groups full nothing more can be started, so the rest of the list need not be
        // visited.
        if (locationsAndSearches > kLimit && fetches > kLimit) break;
        switch (request->mState) {
            case RequestStateEnum::Cancelled:
            case RequestStateEnum::Completed:
            case RequestStateEnum::NotCreated:
            case RequestStateEnum::Unknown:
                // Only counted here; the removal follows after the walk. A request that fails to
                // start during this walk does not raise the count, so it may stay listed until
                // another review.
                ++finished;
                break;
            case RequestStateEnum::ReteivingAssetLocation:
            case RequestStateEnum::ReteivingAssetSearch:
                ++locationsAndSearches;
                break;
            case RequestStateEnum::DownloadingAsset:
                ++fetches;
                break;
            case RequestStateEnum::InQueueAssetLocationRequest: {
                // This leaves the switch, not the loop. The request keeps its state and waits,
                // while later file fetches may still be started.
                if (locationsAndSearches > kLimit) break;
                const HttpRequestId sent =
                    comms ? comms->SendAssetLocationRequestUsingUserState(
                                request->mAssetPackage.mID,
                                [self](CommStatus status, const std::string& statusData, bool display,
                                       const std::string& error, const CP::AssetResponse& response,
                                       const UserData& userData) {
                                    if (DownloadManager* manager = self.Get()) {
                                        manager->ProcessAssetResponse(status, statusData, display, error,
                                                                      response, userData);
                                    }
                                },
                                WeakRequest(request))
                          : 0;
                // 0 stands both for a missing manager and for a send that did not start. The
                // request is given up with Failure and is not tried again.
                if (sent == 0) {
                    request->mState = RequestStateEnum::NotCreated;
                    PerformUserDownloadCallbacks(request, Status::Failure);
                } else {
                    // Kept so that CancelRequest can abort the transfer.
                    request->mHTTPRequest = sent;
                    request->mState = RequestStateEnum::ReteivingAssetLocation;
                    ++locationsAndSearches;
                }
                break;
            }
            // The same steps as for a location, but a failure is answered through the search
            // callbacks, as a search request has no download callbacks.
            case RequestStateEnum::InQueueAssetSearchRequest: {
                if (locationsAndSearches > kLimit) break;
                const HttpRequestId sent =
                    comms ? comms->SendAssetSearchRequestUsingUserState(
                                request->mAssetSearchString,
                                [self](CommStatus status, const std::string& statusData, bool display,
                                       const std::string& error, const CP::AssetSearchResponse& response,
                                       const UserData& userData) {
                                    if (DownloadManager* manager = self.Get()) {
                                        manager->ProcessAssetSearchResponse(status, statusData, display,
                                                                            error, response, userData);
                                    }
                                },
                                WeakRequest(request))
                          : 0;
                if (sent == 0) {
                    request->mState = RequestStateEnum::NotCreated;
                    PerformUserSearchCallbacks(request, Status::Failure);
                } else {
                    request->mHTTPRequest = sent;
                    request->mState = RequestStateEnum::ReteivingAssetSearch;
                    ++locationsAndSearches;
                }
                break;
            }
            case RequestStateEnum::InQueueAssetDownload: {
                if (fetches > kLimit) break;
                // On success the function has already set the transfer number and the state, so
                // only the counter is left to raise here.
                if (DownloadFileUsingUserState(request)) {
                    ++fetches;
                } else {
                    request->mState = RequestStateEnum::NotCreated;
                    PerformUserDownloadCallbacks(request, Status::Failure);
                }
                break;
            }
        }
    }

    // 5. Removal of what has finished, when the lock is free. Unknown requests stay.
    if (finished > 0) {
        // If the lock is busy the finished requests simply stay. A later review counts them again
        // and retries the removal.
        std::unique_lock lock(mManagingQueuesLock, std::try_to_lock);
        if (lock.owns_lock()) {
            std::erase_if(mDownloadRequestQueue, [](const DownloadRequestPtr& request) {
                return request->mState == RequestStateEnum::Cancelled ||
                       request->mState == RequestStateEnum::Completed ||
                       request->mState == RequestStateEnum::NotCreated;
            });
        }
    }
}

// ============================================================================================
// [SECTION] File fetch
// ============================================================================================

bool DownloadManager::DownloadFileUsingUserState(const DownloadRequestPtr& downloadRequest) {
    UserState* userState = UserState::Instance();
    // A fetch needs a logged-in user who works online, and below also a token, a location and a
    // client. If one of them is missing nothing is sent, and the review turns the false into a
    // Failure answer.
    if (!userState || !userState->IsLoggedIn() || !userState->IsWorkingOnline()) return false;
    const UserState::SessionPtr& session = userState->GetCurrentSession();
    if (!session) return false;
    const std::string token = session->GetAuthenticationToken();
    const std::string location = downloadRequest->mAssetPackage.mServerLocation;
    if (VString::IsBlank(token) || VString::IsBlank(location)) return false;
    HttpClient* client = Client();
    if (!client) return false;

    try {
        HttpRequest request;
        request.mMethod = HttpMethod::Get;
        request.mKind = HttpTransferKind::Download;
        // The token goes along only to locations that IsTokenAllowedFor accepts. Other addresses
        // are fetched as they are, without token parameter or header.
        if (CommunicationManager::IsTokenAllowedFor(location)) {
            Log::RegisterSecret(token);
            // In an address the token may look different, for example "a+b" becomes "a%2Bb". Both
            // forms are therefore registered with the log, before the address is built.
            Log::RegisterSecret(PercentEncode(token));
            request.mUrl = AppendQueryParameter(location, CC::ParameterAuthenticationToken, token);
            request.mHeaders.push_back({std::string(CC::HeaderAuthenticationTokenName), token});
        } else {
            request.mUrl = location;
        }
        // The tag must hold exactly this weak pointer type, as PreProcessDownloadResponse asks for
        // it by type and finds nothing otherwise. Being weak, it does not keep a removed request
        // alive.
        request.mTag = WeakRequest(downloadRequest);
        const Ref<DownloadManager> self = GetRef<DownloadManager>();
        const HttpRequestId sent = client->Send(
            std::move(request), [self](const HttpRequest& sentRequest, const HttpResult& result) {
                if (DownloadManager* manager = self.Get())
                    manager->ProcessDownloadedData(sentRequest, result);
            });
        downloadRequest->mHTTPRequest = sent;
        downloadRequest->mState = RequestStateEnum::DownloadingAsset;
        return true;
    } catch (const std::exception& e) {
        // The exception's text only: the address would carry the token.
        Log::Error(Format("DownloadManager.DownloadFileUsingUserState.2: HTTPRequest creation error [{0}]",
                          e.what()));
        return false;
    }
}

// ============================================================================================
// [SECTION] Replies
// ============================================================================================

void DownloadManager::ProcessAssetResponse(CommunicationStatus status, const std::string& statusDataString,
                                           bool displayErrorString, const std::string& errorString,
                                           const CP::AssetResponse& assetResponse, const UserData& userData) {
    if constexpr (GoLiveAndDebuggingConstants::SendProcessedCommunicationToDebugLog) {
        Log::Debug(assetResponse.ToString());
    }
    // The pointer form of any_cast gives null for data of another type instead of throwing.
    const auto* weak = std::any_cast<WeakRequest>(&userData);
    if (!weak) return;
    const DownloadRequestPtr request = weak->lock();
    if (!request) return;

    {
        std::lock_guard lock(request->mLock);
        // The request's own ID is kept whatever the reply says, because it names the local file
        // and later callers are joined by it. Asked for "a1" and answered with "b2", the request
        // stays "a1".
        const std::string ownID = request->mAssetPackage.mID;
        request->mAssetPackage.CopyFrom(assetResponse.mResponse);
        request->mAssetPackage.mID = ownID;
        request->mHTTPRequest = 0;
    }
    // Its callers have already been answered with Cancelled, and the state must not be changed
    // back.
    if (request->mState == RequestStateEnum::Cancelled) return;

    if (status != CommStatus::Success) {
        // Completed also marks a failure: it means that the request is over, and lets a review
        // remove it. The outcome goes only to the callbacks.
        request->mState = RequestStateEnum::Completed;
        PerformUserDownloadCallbacks(request, ConvertToDownloadStatusFromCommunicationStatus(status));
        return;
    }
    // Guards against a reply that comes out of turn: a request that has moved on to its file fetch
    // is not sent back to the queue.
    if (request->mState != RequestStateEnum::ReteivingAssetLocation) return;
    if (request->mDownloadScope == Scope::AssetFile) {
        request->mState = RequestStateEnum::InQueueAssetDownload;  // the next review fetches it
        return;
    }
    if (request->mDownloadScope == Scope::AssetDescription) {
        // Registered before the callbacks are made, so that a callback can already look the asset
        // up in the registry.
        RegisterDescription(request->mAssetPackage);
        request->mState = RequestStateEnum::Completed;
        PerformUserDownloadCallbacks(request, Status::Success);
    }
}

// A search has no second step, so success and failure both end it here. The package is filled from
// the response whatever the status is, and the callbacks tell the two apart by their status.
void DownloadManager::ProcessAssetSearchResponse(CommunicationStatus status,
                                                 const std::string& statusDataString, bool displayErrorString,
                                                 const std::string& errorString,
                                                 const CP::AssetSearchResponse& assetSearchResponse,
                                                 const UserData& userData) {
    if constexpr (GoLiveAndDebuggingConstants::SendProcessedCommunicationToDebugLog) {
        Log::Debug(assetSearchResponse.ToString());
    }
    const auto* weak = std::any_cast<WeakRequest>(&userData);
    if (!weak) return;
    const DownloadRequestPtr request = weak->lock();
    if (!request) return;

    {
        std::lock_guard lock(request->mLock);
        request->mAssetSearchPackage.CopyFrom(assetSearchResponse.mResponse);
        // The search text is set from the response itself, after the copy, so that the callbacks
        // receive it with the results.
        request->mAssetSearchPackage.mSearchString = assetSearchResponse.mSearchString;
        request->mHTTPRequest = 0;
    }
    if (request->mState == RequestStateEnum::Cancelled) return;
    request->mState = RequestStateEnum::Completed;
    CallSearchCallbacks(request, ConvertToDownloadStatusFromCommunicationStatus(status),
                        "DownloadManager.ProcessAssetSearchResponse.1: Download callback error [{0}]");
}

// Turns the raw result into a status and an error text, and returns true only for a good code with
// a non-empty body. All outputs are reset first. The request is handed out even when the result is
// false, so the caller can report the failure to it.
bool DownloadManager::PreProcessDownloadResponse(const HttpRequest* request, const HttpResult* response,
                                                 CommunicationStatus& communicationStatus,
                                                 std::string& communicationErrorString,
                                                 DownloadRequestPtr& downloadRequest) {
    auto set = [&](CommStatus value, std::string_view text) {
        communicationStatus = value;
        communicationErrorString = text;
    };
    communicationStatus = CommStatus::NotInitialized;
    communicationErrorString.clear();
    downloadRequest = nullptr;
    if (!request) {
        set(CommStatus::InvalidProcessingParameter, CC::InvalidProcessingParameterError);
        return false;
    }
    // Looked up before the result is judged, because a failed transfer has callers waiting as
    // well.
    if (const auto* weak = std::any_cast<WeakRequest>(&request->mTag)) downloadRequest = weak->lock();
    if (!downloadRequest) {
        set(CommStatus::MissingExpectedUserData, CC::MissingExpectedUserDataError);
        return false;
    }
    if (!response || !response->HasReply()) {
        // Without a reply there is no code to judge, so the transport state gives the reason. A
        // null response is treated like a transport error and ends in the default case.
        switch (response ? response->mState : HttpRequestState::Error) {
            case HttpRequestState::ResponseTimedOut:
                set(CommStatus::ServerReponseTimedOut, CC::ServerResponseTimedOutError);
                break;
            case HttpRequestState::ConnectionTimedOut:
                set(CommStatus::ConnectionTimedOut, CC::ServerConnectionTimedOutError);
                break;
            case HttpRequestState::Aborted:
                set(CommStatus::AbortedCommunication, CC::CommunicationAbortedByUserError);
                break;
            default:
                set(CommStatus::UnknownError, CC::ServerUnavailableError);
                break;
        }
        return false;
    }
    const long code = response->mStatusCode;
    if ((code >= 200 && code <= 299) || code == 304) {
        // A good code alone is not enough: a 204, which has no body, is reported as incomplete
        // because there is nothing to store.
        if (response->mBody.empty()) {
            set(CommStatus::IncompleteInformationReturned, CC::IncompleteInformationReturnedError);
            return false;
        }
        communicationStatus = CommStatus::Success;
        return true;
    }
    // The callers later see these in a coarser form: 401 and 403 become NotLoggedIn, 404 becomes
    // AssetNotFoundAtServer, and 500 or a code not listed becomes Failure.
    switch (code) {
        case 401:
        case 403:
            set(CommStatus::NotLoggedIn, CC::NotLoggedInError);
            break;
        case 404:
            set(CommStatus::ResourceNotFound, CC::ResourceNotFoundError);
            break;
        case 500:
            set(CommStatus::UnableToProcessServerResponse, CC::ServerUnavailableError);
            break;
        default:
            set(CommStatus::UnknownResponseCode, CC::UnknownResponseCodeError);
            break;
    }
    return false;
}

void DownloadManager::ProcessDownloadedData(const HttpRequest& request, const HttpResult& response) {
    CommunicationStatus status = CommStatus::NotInitialized;
    std::string errorText;
    DownloadRequestPtr downloadRequest;
    const bool fetched = PreProcessDownloadResponse(&request, &response, status, errorText, downloadRequest);
    // Without the request there is nobody to answer and no asset to store the bytes for.
    if (!downloadRequest) return;
    downloadRequest->mHTTPRequest = 0;
    if (fetched) {
        // Written from the per-frame update, within its time budget (StoreFetchedFiles).
        mFetchedFiles.push_back({downloadRequest, response.mBody});
        // The state stays DownloadingAsset until the file is stored. Meanwhile the request still
        // counts as a fetch in the review and can be joined or cancelled.
        return;
    }
    if (downloadRequest->mState == RequestStateEnum::Cancelled) return;
    // On failure the body, if there is one, is what the server sent with its error; it is kept
    // with the request and not written to storage.
    downloadRequest->mDownloadData = response.mBody;
    downloadRequest->mState = RequestStateEnum::Completed;
    PerformUserDownloadCallbacks(downloadRequest, ConvertToDownloadStatusFromCommunicationStatus(status));
}

void DownloadManager::StoreFetchedFiles() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();
    bool storedOne = false;
    while (!mFetchedFiles.empty()) {
        // At least one file is stored per call, however small the budget, so the list shrinks even
        // in slow frames. The time is checked only between files: one that runs over the budget is
        // finished, and the next waits for another frame.
        if (storedOne && Clock::now() - started >= kStoreBudgetPerFrame) break;
        // Taken out of the list before the storing and the callbacks, so the entry is handled
        // once.
        FetchedFile fetched = std::move(mFetchedFiles.front());
        mFetchedFiles.pop_front();
        // Done before the cancel test: bytes that have already arrived are stored even for a
        // cancelled request, and only the answer is left out.
        const bool stored = StoreDownloadedFile(fetched.mRequest->mAssetPackage, fetched.mBytes);
        storedOne = true;
        if (fetched.mRequest->mState == RequestStateEnum::Cancelled) continue;
        // The bytes can be moved only now, since storing them needed them in place.
        fetched.mRequest->mDownloadData = std::move(fetched.mBytes);
        fetched.mRequest->mState = RequestStateEnum::Completed;
        // A file that is not on disk must not count as downloaded.
        PerformUserDownloadCallbacks(fetched.mRequest, stored ? Status::Success : Status::Failure);
    }
}

// ============================================================================================
// [SECTION] The stored-asset registry
// ============================================================================================

void DownloadManager::RegisterDescription(const CP::AssetPackage& package) {
    StorageManager* storage = StorageManager::Instance();
    if (!storage) return;
    // The local version is not set, unlike in StoreDownloadedFile: the server's version is known,
    // but no file has been fetched yet.
    StoredAsset described;
    described.SetAssetDescription(package.mDescription);
    described.SetAssetID(package.mID);
    described.SetAssetFileName(package.mFileName);
    described.SetAssetName(package.mName);
    described.SetFileFormat(StoredAsset::GetFileFormatEnumFromInternetAPIString(package.mFormat));
    // The same name that a later download of this asset will use.
    described.SetLocalFileName(LocalFileNameOf(package));
    described.SetServerLocation(package.mServerLocation);
    described.SetServerVersion(package.mVersion);

    // A known asset keeps what it has and takes what it lacks from the reply, and the reply's
    // server location and version when it names a location: a later fetch compares its local
    // version with the newest server version. An unknown one is added as described.
    const bool known = storage->GetAssetFromID(package.mID).has_value();
    storage->RegisterAsset(&described,
                           known ? StorageManager::UpdateScopeEnum::FillInMissingDataAndUpdateServerData
                                 : StorageManager::UpdateScopeEnum::CreateIfDoesNotExist);
}

// Fills a record from the package, saves the bytes and then looks the asset up again to judge the
// result. It returns true only when the registry shows the entry as an available file under the
// expected name.
bool DownloadManager::StoreDownloadedFile(const CP::AssetPackage& package, const std::string& bytes) {
    StorageManager* storage = StorageManager::Instance();
    if (!storage) return false;
    StoredAsset downloaded;
    downloaded.SetAssetDescription(package.mDescription);
    downloaded.SetAssetID(package.mID);
    downloaded.SetAssetFileName(VFile::GetFileName(package.mFileName));
    downloaded.SetAssetName(package.mName);
    downloaded.SetFileFormat(StoredAsset::GetFileFormatEnumFromInternetAPIString(package.mFormat));
    downloaded.SetLocalFileName(LocalFileNameOf(package));
    downloaded.SetServerLocation(package.mServerLocation);
    downloaded.SetServerVersion(package.mVersion);
    // Both versions get the same value, as the file being saved is the server's current one. With
    // only the server version set, the local one would not show what was fetched.
    downloaded.SetVersion(package.mVersion);
    // Noted before the save, which receives the record by pointer, so that the check below
    // compares with the name asked for.
    const std::string localFileName = downloaded.GetLocalFileName();
    // A view on the bytes, not a copy, so the string has to stay alive until the save returns.
    const std::span<const uint8_t> data(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    storage->SaveAndRegisterAsFile(&downloaded, data);
    // The registry marks the entry available only once the bytes are on disk.
    const std::optional<StoredAsset> stored = storage->GetAssetFromID(package.mID);
    // An entry for this ID may have existed before, so being available is not enough: it must also
    // be a stand-alone file with this name.
    return stored && stored->GetAvailable() &&
           stored->GetLocalStorageContainer() == StoredAsset::StorageContainerEnum::StandAloneFile &&
           stored->GetLocalFileName() == localFileName;
}

}  // namespace kelv
