#pragma once
// DownloadWorkflowRecorder: a network workflow's list of the download-queue requests it waits for,
// each with what it asked for (an asset identifier or a search text), the queue's request
// identifier, how long ago it was asked and its outcome once the queue's callback has come. The
// workflow ages the entries and counts them by outcome once per step; the counters travel to the
// workflow's status callbacks, from which the scenes and the main screen compute progress.
//
// No lock of its own: the owning workflow locks around every access (its download callbacks and
// its per-frame step). Entries are never removed, so an entry returned by a look-up stays valid for
// the recorder's life.

#include "core/VEnum.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

class DownloadWorkflowRecorder {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    enum class FinalState {
        Successful = 0,
        NotFound = 1,
        NotNeeded = 2,
        Cancelled = 3,
        CommunicationError = 4,
        IncompletedPackage = 5,
        MissingPackage = 6,
        UnknownError = 7,
        None = 8,  // no outcome yet; stays last
    };

    // One awaited request.
    class RequestState {
    public:
        // A waiting entry with the next recorder identifier (the first of a run is 101).
        RequestState();
        // The same, with what was asked for (a blank attribute is kept as empty) and the queue's
        // identifier.
        explicit RequestState(std::string_view attribute, int32_t downloadID = 0);

        std::string mAttribute;
        int32_t mDownloadID = 0;
        float mTimeSinceRequested = 0.f;
        bool mStopUpdatingTime = false;
        bool mComplete = false;
        FinalState mFinalState = FinalState::None;
        int32_t mUniqueID = 0;

        // For a defined value: the outcome is set, the time stops and the entry is complete; true.
        // Otherwise nothing changes; false.
        bool SetFinalState(FinalState finalState);

    private:
        static inline std::atomic<int32_t> sUniqueIDCounter{100};
    };

    using RequestStatePtr = std::shared_ptr<RequestState>;

    // The counters in this order; mNumActiveDownloads is never counted (a waiting entry counts in
    // mNumInitialStateDownloads, and consumers add both into the total).
    struct DownloadStats {
        int32_t mNumActiveDownloads = 0;
        int32_t mNumNotFoundDownloads = 0;
        int32_t mNumCancelledDownloads = 0;
        int32_t mNumCommunicationErrorDownloads = 0;
        int32_t mNumInitialStateDownloads = 0;
        int32_t mNumSuccessfulDownloads = 0;
        int32_t mNumUnknownErrorDownloads = 0;

        DownloadStats() = default;
        // A copy of the source; all 0 without one.
        explicit DownloadStats(const DownloadStats* copyFrom) { CopyFrom(copyFrom); }
        void Reset() { *this = DownloadStats(); }
        void CopyFrom(const DownloadStats* copyFrom) { *this = copyFrom ? *copyFrom : DownloadStats(); }
        bool operator==(const DownloadStats&) const = default;
    };

    // ========================================================================================
    // [SECTION] Entries
    // ========================================================================================
    // Appends the entry; nothing for none.
    void Add(RequestStatePtr state);
    // In order of addition.
    const std::vector<RequestStatePtr>& Downloads() const { return mDownloads; }

    // The first entry in order of addition that matches, or nullptr. A blank attribute matches an
    // empty one; the ...NotComplete forms pass over complete entries.
    RequestState* FindAttribute(std::string_view assetAttribute) const;
    RequestState* FindDownloadID(int32_t downloadID) const;
    RequestState* FindRecorderID(int32_t recorderID) const;
    RequestState* FindAttributeNotComplete(std::string_view assetAttribute) const;
    RequestState* FindDownloadIDNotComplete(int32_t downloadID) const;
    RequestState* FindRecorderIDNotComplete(int32_t recorderID) const;

    // Set the outcome of the first (or every) matching entry that is not complete. False only for a
    // value the enumeration does not define (then nothing changes); true also when nothing matched.
    bool SetFirstAttributeFinalState(std::string_view attribute, FinalState finalState);
    bool SetFirstDownloadIDFinalState(int32_t downloadID, FinalState finalState);
    bool SetFirstRecorderIDFinalState(int32_t recorderID, FinalState finalState);
    bool SetAllAttributesFinalState(std::string_view attribute, FinalState finalState);
    bool SetAllDownlodaIDFinalState(int32_t downloadID, FinalState finalState);

    // True when some entry has that outcome; false for an undefined value.
    bool AreAnyInFinalState(FinalState finalState) const;

    // ========================================================================================
    // [SECTION] Per step
    // ========================================================================================
    // Ages every entry whose time still runs by deltaTime and counts every entry by its outcome
    // (None, NotNeeded, IncompletedPackage and MissingPackage in mNumInitialStateDownloads).
    void Update(float deltaTime);
    // The counters as of the last Update.
    DownloadStats GetDownloadStats() const { return mDownloadStats; }

private:
    std::vector<RequestStatePtr> mDownloads;
    DownloadStats mDownloadStats;
};

template <>
struct EnumNames<DownloadWorkflowRecorder::FinalState> {
    using E = DownloadWorkflowRecorder::FinalState;
    static constexpr EnumEntry<E> Entries[] = {
        {E::Successful, "Successful"},
        {E::NotFound, "NotFound"},
        {E::NotNeeded, "NotNeeded"},
        {E::Cancelled, "Cancelled"},
        {E::CommunicationError, "CommunicationError"},
        {E::IncompletedPackage, "IncompletedPackage"},
        {E::MissingPackage, "MissingPackage"},
        {E::UnknownError, "UnknownError"},
        {E::None, "None"},
    };
};

}  // namespace kelv
