#pragma once
// DownloadManager: the queue of server work that the network workflows hand over: asking for an
// asset's description and file location, searching assets by name, and fetching an asset's file.
// It joins callers that ask for the same asset or search into one request, runs at most
// MaxNumSimultaneousDownloads (6) location-or-search requests and 6 file fetches at once, hands each
// fetched file to the stored-asset registry (which writes it, encrypted unless audio or a picture,
// and registers it) and tells every caller the outcome through its callback.
//
// [SECTION] Timing
// The queue is reviewed from the per-frame update: the review time-out is reduced by the frame time
// and a review runs when it falls below 0, after which it is 0.25 s again. It starts at 0, so the
// first frame reviews; with a fixed frame time of 0.25 s that is every second frame, with 0.125 s
// every third. A request added between two reviews is taken in (and sent) by the next one.
// A fetched file is written through the registry from the per-frame update (before the review),
// within about 2 ms of each frame and at least one file a frame, so that six files arriving
// together do not stall one frame; its callbacks follow the write, in the frame its reply arrived
// in at the earliest. Until then the request still counts as a running fetch.
//
// [SECTION] Callbacks
// Every request that was accepted (ListStatus Success) calls each of its callbacks exactly once, in
// order of addition, on the main thread and outside every lock: with the outcome, or with Cancelled
// when CancelAll took it. A caller that would join a request whose callbacks have already been made
// gets AlreadyCompleted and no callback: the asset's outcome is then to be looked up in the
// stored-asset registry again (it is registered there when the fetch succeeded).
//
// [SECTION] Ownership
// Requests are shared: the queue holds them until a review removes them; every handler of a reply
// holds only a weak reference, so a reply that arrives for a request already gone does nothing.
// All calls come on the main thread.
//
// [SECTION] The token
// A file fetch appends the session token to the location as the "token" query parameter
// (percent-encoded, after "?" or "&") and sends it as "Authorization", but only to an "https://"
// location on a configured token host (CommunicationManager::IsTokenAllowedFor); any other location
// is fetched without it.

#include "core/InitializationStep.h"
#include "core/Singleton.h"
#include "core/VEnum.h"
#include "platform/net/HttpClient.h"
#include "server/CommunicationManager.h"
#include "server/CommunicationPackages.h"

#include <any>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

class DownloadManager : public Singleton<DownloadManager> {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    using CP = CommunicationPackages;
    using CommunicationStatus = CommunicationManager::CommunicationStatus;
    using UserData = std::any;

    enum class Scope {
        AssetDescription = 0,  // description and location only
        AssetFile = 1,
        AssetSearch = 2,
    };

    // What callers receive. AssetAlreadyDownloaded is never produced here.
    enum class DownloadStatus {
        Success = 0,
        Failure = 1,
        Cancelled = 2,
        AssetNotFoundAtServer = 3,
        AssetAlreadyDownloaded = 4,
        Timeout = 5,
        NotLoggedIn = 6,
        Unknown = 7,
    };

    // The result of the add operations.
    enum class ListStatus {
        AlreadyCompleted = 0,  // the request to join has already made its callbacks
        DoesNotExist = 1,      // (joins only) no request to join
        InvalidRequest = 2,    // refused input: no request, no callback
        Success = 3,           // accepted: the callback will be called once
        Unknown = 4,
    };

    // Called with the outcome, the request's asset package (valid during the call) and the
    // caller's user data.
    using DownloadRequestCallback = std::function<void(
        DownloadStatus status, const CP::AssetPackage& assetPackage, const UserData& userData)>;
    using SearchRequestCallback = std::function<void(
        DownloadStatus status, const CP::AssetSearchPackage& assetSearchPackage, const UserData& userData)>;

    template <class Callback>
    struct CallbackData {
        Callback mUserCallback;
        UserData mUserData;

        CallbackData() = default;
        CallbackData(Callback userCallback, UserData userData)
            : mUserCallback(std::move(userCallback)), mUserData(std::move(userData)) {}
        // A new list of copies; empty for no list.
        static std::vector<CallbackData> CopyList(const std::vector<CallbackData>* callbackList) {
            return callbackList ? *callbackList : std::vector<CallbackData>();
        }
    };
    using DownloadRequestCallbackData = CallbackData<DownloadRequestCallback>;
    using SearchRequestCallbackData = CallbackData<SearchRequestCallback>;

    // One queued request. Its own lock guards the callback lists and their completed flags.
    class DownloadRequest {
    public:
        enum class State {
            InQueueAssetLocationRequest = 0,
            ReteivingAssetLocation = 1,
            InQueueAssetSearchRequest = 2,
            ReteivingAssetSearch = 3,
            InQueueAssetDownload = 4,
            DownloadingAsset = 5,
            Cancelled = 6,
            Completed = 7,
            NotCreated = 8,
            Unknown = 9,
        };

        // A reset request with the next identifier (the first of a run is 2).
        DownloadRequest();
        DownloadRequest(const DownloadRequest&) = delete;
        DownloadRequest& operator=(const DownloadRequest&) = delete;

        // New empty packages and callback lists, empty search text, scope AssetFile, state
        // Unknown. The identifier stays.
        void Reset();
        std::recursive_mutex& GetLock() const { return mLock; }

        CP::AssetPackage mAssetPackage;
        CP::AssetSearchPackage mAssetSearchPackage;
        std::string mAssetSearchString;
        Scope mDownloadScope = Scope::AssetFile;
        std::string mDownloadData;  // the fetched file's bytes, kept after the fetch
        std::vector<DownloadRequestCallbackData> mUserDownloadCallbacks;
        bool mUserDownloadCallbacksCompleted = false;
        std::vector<SearchRequestCallbackData> mUserSearchCallbacks;
        bool mUserSearchCallbacksCompleted = false;
        HttpRequestId mHTTPRequest = 0;  // the exchange in flight (0: none), for aborting it
        State mState = State::Unknown;
        int32_t mUniqueID = 0;

    private:
        friend class DownloadManager;
        uint64_t mIntakeSerial = 0;  // order of addition, for CancelAll's cut-off
        mutable std::recursive_mutex mLock;
        static inline std::atomic<int32_t> sUniqueIDCounter{1};
    };
    using DownloadRequestPtr = std::shared_ptr<DownloadRequest>;

    // ========================================================================================
    // [SECTION] Adding work
    // ========================================================================================
    // Each returns a ListStatus and writes the request's identifier (the joined request's when
    // joining; 0 when refused). Identifiers are refused when blank, ".", "..", or holding a path
    // separator or a control character: they name local files. Texts are compared exactly.

    // Scope AssetDescription: the asset's description, registered in the stored-asset registry.
    // Joins a file request of the same asset (answered once the file is fetched).
    ListStatus AddDescriptionRequestUsingAssetID(std::string_view assetID,
                                                 DownloadRequestCallback userCallback, UserData userData,
                                                 int32_t& downloadRequestID);
    // Scope AssetFile by identifier: the location is asked first, then the file fetched. Joins a
    // file request of the same asset.
    ListStatus AddDownloadRequestUsingAssetID(std::string_view assetID, DownloadRequestCallback userCallback,
                                              UserData userData, int32_t& downloadRequestID);
    // Scope AssetFile by location (a copy of the package; its mID and mServerLocation must not be
    // blank). Joins a file request of the same location.
    ListStatus AddDownloadRequestUsingAssetURL(const CP::AssetPackage* assetPackage,
                                               DownloadRequestCallback userCallback, UserData userData,
                                               int32_t& downloadRequestID);
    // The same from texts; identifier, format, file name, name and location must not be blank.
    ListStatus AddDownloadRequestUsingAssetURL(std::string_view assetID, std::string_view assetDescription,
                                               std::string_view assetFileName, std::string_view assetFormat,
                                               std::string_view assetName,
                                               std::string_view assetServerLocation,
                                               std::string_view assetVersion,
                                               DownloadRequestCallback userCallback, UserData userData,
                                               int32_t& downloadRequestID);
    // Scope AssetSearch. Joins a search of the same text.
    ListStatus AddSearchRequestUsingSearchString(std::string_view searchString,
                                                 SearchRequestCallback userSearchCallback, UserData userData,
                                                 int32_t& downloadRequestID);

    // The joins the add operations try first: Success (appended to the match), AlreadyCompleted,
    // or DoesNotExist.
    ListStatus AddToDownloadRequestByAssetID(std::string_view assetID, DownloadRequestCallback userCallback,
                                             UserData userData, int32_t& downloadRequestID);
    ListStatus AddToDownloadRequestByAssetURL(std::string_view assetURL, DownloadRequestCallback userCallback,
                                              UserData userData, int32_t& downloadRequestID);
    ListStatus AddToSearchRequestBySearchString(std::string_view searchString,
                                                SearchRequestCallback userSearchCallback, UserData userData,
                                                int32_t& downloadRequestID);

    // ========================================================================================
    // [SECTION] Cancelling and finding
    // ========================================================================================
    // Cancels, at the next review, every request added before this call, whoever added it:
    // transfers are aborted and every callback not yet made gets Cancelled. Requests added after
    // the call are not touched.
    void CancelAll();

    // The first request of the queue, then of the requests not yet taken in, that matches; nullptr
    // for a blank argument or no match.
    DownloadRequestPtr FindDownloadRequestByAssetID(std::string_view assetID) const;
    DownloadRequestPtr FindDownloadRequestByAssetSearchString(std::string_view searchString) const;
    DownloadRequestPtr FindDownloadRequestByAssetURL(std::string_view assetURL) const;
    DownloadRequestPtr FindDownloadRequestByDownloadID(int32_t downloadID) const;

    // Success to Success; InvalidLogin and NotLoggedIn to NotLoggedIn; AbortedCommunication to
    // Cancelled; both time-outs to Timeout; ResourceNotFound to AssetNotFoundAtServer; every other
    // defined value to Failure; an undefined value to Unknown.
    static DownloadStatus ConvertToDownloadStatusFromCommunicationStatus(
        CommunicationStatus communicationStatus);

    // Call the request's callbacks of that kind once, in order, outside every lock; nothing for no
    // request, an undefined status, or callbacks already made. An exception is logged and the
    // remaining callbacks still run.
    void PerformUserDownloadCallbacks(const DownloadRequestPtr& downloadRequest,
                                      DownloadStatus downloadStatus);
    void PerformUserSearchCallbacks(const DownloadRequestPtr& downloadRequest, DownloadStatus downloadStatus);

    // The number of requests in the queue and not yet taken in (diagnostics and tests).
    size_t GetNumQueuedRequests() const;
    size_t GetNumRequestsToAdd() const;

    // ========================================================================================
    // [SECTION] Reply handlers (public for the tests)
    // ========================================================================================
    // The location reply (the user data a weak reference to the request).
    void ProcessAssetResponse(CommunicationStatus status, const std::string& statusDataString,
                              bool displayErrorString, const std::string& errorString,
                              const CP::AssetResponse& assetResponse, const UserData& userData);
    // The search reply.
    void ProcessAssetSearchResponse(CommunicationStatus status, const std::string& statusDataString,
                                    bool displayErrorString, const std::string& errorString,
                                    const CP::AssetSearchResponse& assetSearchResponse,
                                    const UserData& userData);
    // The file reply (the tag a weak reference to the request).
    // A fetched file waits for StoreFetchedFiles; a failure is answered at once.
    void ProcessDownloadedData(const HttpRequest& request, const HttpResult& response);
    // The file reply's mapping: no request InvalidProcessingParameter; a tag that is not a live
    // download request MissingExpectedUserData; no reply as the server client maps it; 200-299 and
    // 304 Success unless the body is empty (IncompleteInformationReturned: an empty file is no
    // file); 401 and 403 NotLoggedIn; 404 ResourceNotFound; 500 UnableToProcessServerResponse; any
    // other UnknownResponseCode. True only on success.
    static bool PreProcessDownloadResponse(const HttpRequest* request, const HttpResult* response,
                                           CommunicationStatus& communicationStatus,
                                           std::string& communicationErrorString,
                                           DownloadRequestPtr& downloadRequest);

protected:
    void Awake() override;
    void Update() override;

private:
    using RequestList = std::vector<DownloadRequestPtr>;

    void ReviewDownloadQueue();
    // Writes waiting fetched files through the registry and answers their callers, until the
    // frame's budget is spent (at least one file).
    void StoreFetchedFiles();
    // Starts the file fetch; false when a precondition fails (nothing sent).
    bool DownloadFileUsingUserState(const DownloadRequestPtr& downloadRequest);
    // A description or file request by asset identifier: joined to one already queued, or new.
    ListStatus AddRequestUsingAssetID(std::string_view assetID, Scope scope, DownloadRequestCallback userCallback,
                                      UserData userData, int32_t& downloadRequestID);
    // Puts a new request on the list to take in, with its first callback.
    void Enqueue(const DownloadRequestPtr& downloadRequest);
    // Cancelled with its callbacks (those not yet made) and its transfer aborted.
    void CancelRequest(const DownloadRequestPtr& downloadRequest);
    void CallSearchCallbacks(const DownloadRequestPtr& downloadRequest, DownloadStatus downloadStatus,
                             std::string_view errorPattern);
    void RegisterDescription(const CP::AssetPackage& package);
    // Writes and registers the fetched file; false when the registry could not keep it.
    bool StoreDownloadedFile(const CP::AssetPackage& package, const std::string& bytes);

    template <class Match>
    DownloadRequestPtr FindFirst(Match match) const;
    template <class Callback, class Match>
    ListStatus Join(Match match, Callback userCallback, UserData userData, int32_t& downloadRequestID);

    struct FetchedFile {
        DownloadRequestPtr mRequest;
        std::string mBytes;
    };
    static constexpr std::chrono::microseconds kStoreBudgetPerFrame{1000};

    std::deque<FetchedFile> mFetchedFiles;
    RequestList mRequestsToAddQueue;
    RequestList mDownloadRequestQueue;
    mutable std::recursive_mutex mManagingQueuesLock;
    float mQueueReviewTimeout = 0.f;
    bool mCancelAllRequests = false;
    bool mCancelAllUnQueuedRequests = false;
    // Requests with an intake serial up to this one are cancelled by the pending CancelAll.
    uint64_t mCancelAllUpToSerial = 0;
    uint64_t mNextIntakeSerial = 1;
};

template <>
struct EnumNames<DownloadManager::DownloadStatus> {
    using E = DownloadManager::DownloadStatus;
    static constexpr EnumEntry<E> Entries[] = {
        {E::Success, "Success"},
        {E::Failure, "Failure"},
        {E::Cancelled, "Cancelled"},
        {E::AssetNotFoundAtServer, "AssetNotFoundAtServer"},
        {E::AssetAlreadyDownloaded, "AssetAlreadyDownloaded"},
        {E::Timeout, "Timeout"},
        {E::NotLoggedIn, "NotLoggedIn"},
        {E::Unknown, "Unknown"},
    };
};

template <>
struct EnumNames<DownloadManager::ListStatus> {
    using E = DownloadManager::ListStatus;
    static constexpr EnumEntry<E> Entries[] = {
        {E::AlreadyCompleted, "AlreadyCompleted"},
        {E::DoesNotExist, "DoesNotExist"},
        {E::InvalidRequest, "InvalidRequest"},
        {E::Success, "Success"},
        {E::Unknown, "Unknown"},
    };
};

template <>
struct EnumNames<DownloadManager::DownloadRequest::State> {
    using E = DownloadManager::DownloadRequest::State;
    static constexpr EnumEntry<E> Entries[] = {
        {E::InQueueAssetLocationRequest, "InQueueAssetLocationRequest"},
        {E::ReteivingAssetLocation, "ReteivingAssetLocation"},
        {E::InQueueAssetSearchRequest, "InQueueAssetSearchRequest"},
        {E::ReteivingAssetSearch, "ReteivingAssetSearch"},
        {E::InQueueAssetDownload, "InQueueAssetDownload"},
        {E::DownloadingAsset, "DownloadingAsset"},
        {E::Cancelled, "Cancelled"},
        {E::Completed, "Completed"},
        {E::NotCreated, "NotCreated"},
        {E::Unknown, "Unknown"},
    };
};

class DownloadManagerInitializationStep : public SingletonInitializationStep<DownloadManager> {
public:
    DownloadManagerInitializationStep()
        : SingletonInitializationStep("DownloadManagerInitializationStep",
                                      InitializationStepEnum::DownloadManager) {}
};

}  // namespace kelv
