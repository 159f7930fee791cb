/*
 * Keeps a list of awaited requests and finds, closes and tallies them. Entries enter through Add
 * in a waiting state; the owner then closes them by attribute, download identifier or recorder
 * identifier, which freezes their age and hides them from the NotComplete look-ups. Update walks
 * the whole list, ages what still waits and rebuilds the counters from nothing, so an outcome set
 * after one Update shows in the counters only after the next.
 */
#include "server/DownloadWorkflowRecorder.h"

#include "core/VString.h"

namespace kelv {

namespace {

using Recorder = DownloadWorkflowRecorder;

// Both storing and searching pass through here, so "  " and "" name the same entry. Other text is
// kept exactly, surrounding spaces included. The result views the caller's text and must not
// outlive it.
std::string_view StoredAttribute(std::string_view attribute) {
    return VString::IsBlank(attribute) ? std::string_view() : attribute;
}

// A linear scan in order of addition, so among duplicates the oldest wins. The returned pointer
// does not own the entry; the list's shared pointer keeps it alive.
template <class Match>
Recorder::RequestState* FindFirst(const std::vector<Recorder::RequestStatePtr>& downloads,
                                  bool notCompleteOnly, Match match) {
    for (const Recorder::RequestStatePtr& entry : downloads) {
        if (notCompleteOnly && entry->mComplete) continue;
        if (match(*entry)) return entry.get();
    }
    return nullptr;
}

}  // namespace

// The attribute stays empty and the download identifier 0, so a look-up for a blank attribute or
// for identifier 0 matches such an entry.
DownloadWorkflowRecorder::RequestState::RequestState() : mUniqueID(++sUniqueIDCounter) {}

DownloadWorkflowRecorder::RequestState::RequestState(std::string_view attribute, int32_t downloadID)
    : mAttribute(StoredAttribute(attribute)), mDownloadID(downloadID), mUniqueID(++sUniqueIDCounter) {}

// Does not check for an earlier outcome: a direct call on a complete entry replaces it. None is a
// defined value too, and setting it completes the entry although it still counts as initial state.
bool DownloadWorkflowRecorder::RequestState::SetFinalState(FinalState finalState) {
    if (!VEnum::IsDefined(finalState)) return false;
    mFinalState = finalState;
    mStopUpdatingTime = true;
    mComplete = true;
    return true;
}

// Dropping null here lets the loops dereference entries unchecked. The same pointer added twice
// would be aged and counted twice per Update.
void DownloadWorkflowRecorder::Add(RequestStatePtr state) {
    if (state) mDownloads.push_back(std::move(state));
}

DownloadWorkflowRecorder::RequestState* DownloadWorkflowRecorder::FindAttribute(
    std::string_view assetAttribute) const {
    const std::string_view wanted = StoredAttribute(assetAttribute);
    return FindFirst(mDownloads, false, [&](const RequestState& e) { return e.mAttribute == wanted; });
}

DownloadWorkflowRecorder::RequestState* DownloadWorkflowRecorder::FindDownloadID(int32_t downloadID) const {
    return FindFirst(mDownloads, false, [&](const RequestState& e) { return e.mDownloadID == downloadID; });
}

DownloadWorkflowRecorder::RequestState* DownloadWorkflowRecorder::FindRecorderID(int32_t recorderID) const {
    return FindFirst(mDownloads, false, [&](const RequestState& e) { return e.mUniqueID == recorderID; });
}

DownloadWorkflowRecorder::RequestState* DownloadWorkflowRecorder::FindAttributeNotComplete(
    std::string_view assetAttribute) const {
    const std::string_view wanted = StoredAttribute(assetAttribute);
    return FindFirst(mDownloads, true, [&](const RequestState& e) { return e.mAttribute == wanted; });
}

DownloadWorkflowRecorder::RequestState* DownloadWorkflowRecorder::FindDownloadIDNotComplete(
    int32_t downloadID) const {
    return FindFirst(mDownloads, true, [&](const RequestState& e) { return e.mDownloadID == downloadID; });
}

DownloadWorkflowRecorder::RequestState* DownloadWorkflowRecorder::FindRecorderIDNotComplete(
    int32_t recorderID) const {
    return FindFirst(mDownloads, true, [&](const RequestState& e) { return e.mUniqueID == recorderID; });
}

bool DownloadWorkflowRecorder::SetFirstAttributeFinalState(std::string_view attribute,
                                                           FinalState finalState) {
    if (!VEnum::IsDefined(finalState)) return false;
    if (RequestState* entry = FindAttributeNotComplete(attribute)) entry->SetFinalState(finalState);
    return true;
}

bool DownloadWorkflowRecorder::SetFirstDownloadIDFinalState(int32_t downloadID, FinalState finalState) {
    if (!VEnum::IsDefined(finalState)) return false;
    if (RequestState* entry = FindDownloadIDNotComplete(downloadID)) entry->SetFinalState(finalState);
    return true;
}

bool DownloadWorkflowRecorder::SetFirstRecorderIDFinalState(int32_t recorderID, FinalState finalState) {
    if (!VEnum::IsDefined(finalState)) return false;
    if (RequestState* entry = FindRecorderIDNotComplete(recorderID)) entry->SetFinalState(finalState);
    return true;
}

bool DownloadWorkflowRecorder::SetAllAttributesFinalState(std::string_view attribute, FinalState finalState) {
    // This check also guarantees that the loop below ends: SetFinalState leaves an entry
    // incomplete for an undefined value, so the same entry would be found forever.
    if (!VEnum::IsDefined(finalState)) return false;
    // Each entry that is set becomes complete, so the look-up moves on to the next one.
    while (RequestState* entry = FindAttributeNotComplete(attribute)) entry->SetFinalState(finalState);
    return true;
}

bool DownloadWorkflowRecorder::SetAllDownlodaIDFinalState(int32_t downloadID, FinalState finalState) {
    if (!VEnum::IsDefined(finalState)) return false;
    while (RequestState* entry = FindDownloadIDNotComplete(downloadID)) entry->SetFinalState(finalState);
    return true;
}

// Asking for None tells whether an entry has no outcome yet; an empty list gives false.
bool DownloadWorkflowRecorder::AreAnyInFinalState(FinalState finalState) const {
    if (!VEnum::IsDefined(finalState)) return false;
    for (const RequestStatePtr& entry : mDownloads) {
        if (entry->mFinalState == finalState) return true;
    }
    return false;
}

// With one Successful entry, one waiting at 1.0 and one MissingPackage, Update(0.5) moves the
// waiting one to 1.5 and yields 1 successful and 2 initial-state downloads.
void DownloadWorkflowRecorder::Update(float deltaTime) {
    mDownloadStats.Reset();
    for (const RequestStatePtr& entry : mDownloads) {
        if (!entry->mStopUpdatingTime) entry->mTimeSinceRequested += deltaTime;
        switch (entry->mFinalState) {
            case FinalState::Successful:
                ++mDownloadStats.mNumSuccessfulDownloads;
                break;
            case FinalState::NotFound:
                ++mDownloadStats.mNumNotFoundDownloads;
                break;
            case FinalState::Cancelled:
                ++mDownloadStats.mNumCancelledDownloads;
                break;
            case FinalState::CommunicationError:
                ++mDownloadStats.mNumCommunicationErrorDownloads;
                break;
            case FinalState::UnknownError:
                ++mDownloadStats.mNumUnknownErrorDownloads;
                break;
            default:
                ++mDownloadStats.mNumInitialStateDownloads;
                break;
        }
    }
}

}  // namespace kelv
