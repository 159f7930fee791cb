/*
 * Brings listed models into the registry through two kinds of request, searches and downloads,
 * each tracked in its own recorder under its own lock. One frame starts the searches; a search
 * reply then registers its match and may add a download entry, which is settled at once or by a
 * later reply. Meanwhile the frame update ages both recorders and reviews them, searches first. An
 * entry counts as waiting while its final state is None, and the run ends when neither recorder
 * has such an entry.
 */
#include "server/NetworkPlaybookModelWorkflow.h"

#include "core/GoLiveAndDebuggingConstants.h"
#include "core/StorageManager.h"
#include "core/VString.h"
#include "server/WorkflowSupport.h"

namespace kelv {

using ListStatus = DownloadManager::ListStatus;
using RequestState = DownloadWorkflowRecorder::RequestState;
using FileFormat = StoredAsset::FileFormatEnum;
using Scope = StorageManager::UpdateScopeEnum;

WorkflowSequence::SequenceError NetworkPlaybookModelWorkflow::Start() {
    WorkflowStarted();
    mCurrentStep = StepsEnum::VerifyAndDownloadAssets;
    return SequenceError::None;
}

WorkflowSequence::SequenceError NetworkPlaybookModelWorkflow::Cancel() {
    CancelAllDownloads();
    // In the End step the outcome stands and the step does not go back. Before that, even in
    // RequestEnd, a cancel replaces the final state already set.
    if (mCurrentStep != StepsEnum::End) {
        mFinalState = FinalStateEnum::WorkflowCancelled;
        mCurrentStep = StepsEnum::RequestEnd;
    }
    return SequenceError::None;
}

void NetworkPlaybookModelWorkflow::UpdateInMainThreadOnly() {
    if (IsWorkflowCompleted()) return;
    switch (mCurrentStep) {
        case StepsEnum::Start:
            break;
        case StepsEnum::VerifyAndDownloadAssets:
            // Moving on before the search starts makes SearchModels run once per run.
            mCurrentStep = StepsEnum::VerifyingAndDownloadingAssets;
            SearchModels();
            break;
        // Each lock has its own scope, so the first is released before the second is taken and
        // neither is held during the review or the status callback.
        case StepsEnum::VerifyingAndDownloadingAssets: {
            std::lock_guard lock(mAssetsSearchesLock);
            mAssetsSearches.Update(mDeltaTime);
        }
            {
                std::lock_guard lock(mAssetsBeingDownloadedLock);
                mAssetsBeingDownloaded.Update(mDeltaTime);
            }
            Review();
            PerformUpdateStatusCallback(ErrorsEnum::None);
            break;
        case StepsEnum::RequestEnd:
            mCurrentStep = StepsEnum::End;
            break;
        case StepsEnum::End:
            EndOfWorkflow();
            break;
    }
}

// Starts one search for each name that is not blank and not already available. For a list of one
// blank name, one available model and one unknown model, only the last gets an entry. Without a
// StorageManager nothing counts as available, so every name that is not blank is searched.
void NetworkPlaybookModelWorkflow::SearchModels() {
    StorageManager* storage = StorageManager::Instance();
    DownloadManager* downloads = DownloadManager::Instance();
    for (const std::string& name : mModelFileBaseNameList) {
        if (VString::IsBlank(name)) continue;
        const std::optional<StoredAsset> stored =
            storage ? storage->GetAssetFromFileBaseName(name, FileFormat::PlaybookModel) : std::nullopt;
        if (stored && stored->GetAvailable()) continue;

        auto entry = std::make_shared<RequestState>();
        int32_t downloadID = 0;
        // The entry's unique identifier travels with the request and comes back as user data,
        // which is how OnSearchCompleted finds the entry again.
        const ListStatus listed = downloads
                                      ? downloads->AddSearchRequestUsingSearchString(
                                            name, BindWeak(&NetworkPlaybookModelWorkflow::OnSearchCompleted),
                                            entry->mUniqueID, downloadID)
                                      : ListStatus::Unknown;
        // A search the queue did not take leaves no entry, so the review does not wait for it and
        // the loop goes on with the next name.
        if (listed != ListStatus::Success && listed != ListStatus::AlreadyCompleted) continue;
        entry->mAttribute = name;
        entry->mDownloadID = downloadID;
        if (listed == ListStatus::AlreadyCompleted) {
            // The search this one would join has answered already: the registry has the outcome.
            const std::optional<StoredAsset> now =
                storage ? storage->GetAssetFromFileBaseName(name, FileFormat::PlaybookModel) : std::nullopt;
            // The outcome is set before the entry is added, so the review never sees this one as
            // waiting.
            entry->SetFinalState(now && now->GetAvailable() ? FinalState::Successful : FinalState::NotFound);
        }
        std::lock_guard lock(mAssetsSearchesLock);
        mAssetsSearches.Add(entry);
    }
    // Both flags are raised even if no search was started; with nothing waiting, the next review
    // ends the run.
    mAssetSearchesInProcess = true;
    mAssetDownloadsInProcess = true;
}

// Works in two stages, and each flag, once cleared, keeps its stage from being checked again.
// Downloads are looked at only after the searches have settled, because a search reply can still
// add a download entry. Only None holds the run back: with one search Successful and one NotFound,
// the first stage is over.
void NetworkPlaybookModelWorkflow::Review() {
    if (mAssetSearchesInProcess) {
        std::lock_guard lock(mAssetsSearchesLock);
        if (mAssetsSearches.AreAnyInFinalState(FinalState::None)) return;
        mAssetSearchesInProcess = false;
    }
    if (mAssetDownloadsInProcess) {
        std::lock_guard lock(mAssetsBeingDownloadedLock);
        if (mAssetsBeingDownloaded.AreAnyInFinalState(FinalState::None)) return;
        mAssetDownloadsInProcess = false;
    }
    // This says that every entry has an outcome, not that every model was found; the recorders
    // hold the individual results.
    mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
    mCurrentStep = StepsEnum::RequestEnd;
}

void NetworkPlaybookModelWorkflow::CancelAllDownloads() {
    WorkflowSupport::CancelDownloadQueue();
    // Serves both recorders, taking the lock that belongs to the one passed in. Entries that
    // already have an outcome keep it.
    const auto cancelWaiting = [](DownloadWorkflowRecorder& recorder, std::recursive_mutex& lock) {
        std::lock_guard guard(lock);
        for (const auto& entry : recorder.Downloads()) {
            if (entry->mFinalState == FinalState::None) entry->SetFinalState(FinalState::Cancelled);
        }
    };
    cancelWaiting(mAssetsSearches, mAssetsSearchesLock);
    cancelWaiting(mAssetsBeingDownloaded, mAssetsBeingDownloadedLock);
}

// Ends the whole run when the server no longer knows the user, since further requests would meet
// the same answer. It does not stop its caller, which goes on to handle the entry of the reply.
void NetworkPlaybookModelWorkflow::HandleNotLoggedIn(DownloadStatus status) {
    if (status != DownloadStatus::NotLoggedIn) return;
    CancelAllDownloads();
    mFinalState = FinalStateEnum::UserNotLoggedIn;
    mCurrentStep = StepsEnum::RequestEnd;
}

void NetworkPlaybookModelWorkflow::OnSearchCompleted(DownloadStatus status,
                                                     const AssetSearchPackage& assetSearchPackage,
                                                     const UserData& userData) {
    WorkflowSupport::LogProcessedCommunication(assetSearchPackage);
    HandleNotLoggedIn(status);
    // The reply can be matched to its entry only through this identifier. Without it the reply is
    // dropped, but a NotLoggedIn status has taken effect by then.
    const std::optional<int32_t> recorderID = WorkflowSupport::RecorderIDOf(userData);
    if (!recorderID) return;
    const auto setSearchOutcome = [&](FinalState outcome) {
        std::lock_guard lock(mAssetsSearchesLock);
        mAssetsSearches.SetFirstRecorderIDFinalState(*recorderID, outcome);
    };
    {
        std::lock_guard lock(mAssetsSearchesLock);
        const RequestState* entry = mAssetsSearches.FindRecorderID(*recorderID);
        // Drops a late reply to a cancelled search, so that nothing is registered or fetched after
        // the cancel. It also stops a NotLoggedIn reply here, because HandleNotLoggedIn has just
        // marked the waiting entry Cancelled.
        if (entry && entry->mFinalState == FinalState::Cancelled) return;
    }
    if (status != DownloadStatus::Success) {
        setSearchOutcome(status == DownloadStatus::Cancelled ? FinalState::Cancelled
                                                             : FinalState::UnknownError);
        return;
    }
    const AssetPackage* match = nullptr;
    for (const AssetPackage& result : assetSearchPackage.mSearchResults) {
        // The search may return other names as well. A search for "Runner" that yields
        // "Runner_Old" and then "Runner" takes the second, and of several equal names the first
        // wins.
        if (result.mName == assetSearchPackage.mSearchString) {
            match = &result;
            break;
        }
    }
    if (!match) {
        setSearchOutcome(FinalState::NotFound);
        return;
    }
    setSearchOutcome(FinalState::Successful);
    RegisterSearchResult(*match);
    // Asked after the registration, because that may have replaced the record the answer depends
    // on.
    if (WorkflowSupport::IsAvailable(match->mID)) return;
    MakeAvailable(*match);
}

void NetworkPlaybookModelWorkflow::RegisterSearchResult(const AssetPackage& result) {
    StorageManager* storage = StorageManager::Instance();
    if (!storage) return;
    const FileFormat format = StoredAsset::GetFileFormatEnumFromInternetAPIString(result.mFormat);
    std::optional<StoredAsset> existing = storage->GetAssetFromID(result.mID);
    Scope scope = Scope::CreateIfDoesNotExist;
    StoredAsset record;
    if (existing) {
        // An available record of the same format is kept and only completed. One that is not
        // available, or whose format has changed, is overwritten.
        scope = existing->GetAvailable() && existing->GetFileFormat() == format
                    ? Scope::FillInMissingDataAndUpdateServerData
                    : Scope::DeleteExisingAndOverwrite;
        // Starting from the existing record carries over the fields that are not set below. The
        // scope has to be chosen first, as the move empties the source.
        record = std::move(*existing);
    }
    record.SetAssetDescription(result.mDescription);
    record.SetAssetID(result.mID);
    record.SetAssetFileName(result.mFileName);
    record.SetAssetName(result.mName);
    record.SetFileFormat(format);
    record.SetServerLocation(result.mServerLocation);
    record.SetServerVersion(result.mVersion);
    storage->RegisterAsset(&record, scope);
}

// Adds one download entry for the result. It either has its outcome on entry or stays at None
// until OnModelDownloaded settles it.
void NetworkPlaybookModelWorkflow::MakeAvailable(const AssetPackage& result) {
    auto entry = std::make_shared<RequestState>(result.mID);
    const FileFormat format = StoredAsset::GetFileFormatEnumFromInternetAPIString(result.mFormat);
    if (format == FileFormat::PlaybookModel && GoLiveAndDebuggingConstants::BlockDownloadingOfFBXFiles) {
        StorageManager* storage = StorageManager::Instance();
        const std::optional<StoredAsset> stored = WorkflowSupport::FindStoredAsset(result.mID);
        // The base name comes from the stored record, so RegisterSearchResult has to run before
        // this method.
        const std::string baseName = stored ? WorkflowSupport::BuiltInBaseNameOf(*stored) : std::string();
        const bool associated =
            storage && !VString::IsBlank(baseName) &&
            storage->AssociateResourceFileBaseNameToAssetID(result.mID, baseName, FileFormat::PlaybookModel);
        // NotFound covers a missing registry, a blank base name and a failed association alike.
        entry->SetFinalState(associated ? FinalState::Successful : FinalState::NotFound);
    } else {
        DownloadManager* downloads = DownloadManager::Instance();
        int32_t downloadID = 0;
        const ListStatus listed =
            downloads ? downloads->AddDownloadRequestUsingAssetURL(
                            &result, BindWeak(&NetworkPlaybookModelWorkflow::OnModelDownloaded),
                            entry->mUniqueID, downloadID)
                      : ListStatus::Unknown;
        entry->mDownloadID = downloadID;
        // The outcome is read from the registry here, as the request this one would join is
        // already over.
        if (listed == ListStatus::AlreadyCompleted) {
            entry->SetFinalState(WorkflowSupport::IsAvailable(result.mID) ? FinalState::Successful
                                                                          : FinalState::CommunicationError);
        } else if (listed != ListStatus::Success) {
            // Unlike a refused search, a refused download is recorded, so the failure shows in the
            // recorder.
            entry->SetFinalState(FinalState::CommunicationError);
        }
    }
    std::lock_guard lock(mAssetsBeingDownloadedLock);
    mAssetsBeingDownloaded.Add(entry);
}

void NetworkPlaybookModelWorkflow::OnModelDownloaded(DownloadStatus status, const AssetPackage& assetPackage,
                                                     const UserData& userData) {
    WorkflowSupport::LogProcessedCommunication(assetPackage);
    HandleNotLoggedIn(status);
    const std::optional<int32_t> recorderID = WorkflowSupport::RecorderIDOf(userData);
    if (!recorderID) return;
    FinalState outcome = FinalState::UnknownError;
    switch (status) {
        case DownloadStatus::Success:
        // A file that is already there serves as well as a new one, so both count as success.
        case DownloadStatus::AssetAlreadyDownloaded:
            outcome = FinalState::Successful;
            break;
        case DownloadStatus::Failure:
            outcome = FinalState::CommunicationError;
            break;
        case DownloadStatus::Cancelled:
            outcome = FinalState::Cancelled;
            break;
        default:
            break;
    }
    std::lock_guard lock(mAssetsBeingDownloadedLock);
    mAssetsBeingDownloaded.SetFirstRecorderIDFinalState(*recorderID, outcome);
}

}  // namespace kelv
