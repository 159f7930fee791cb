/*
 * Obtains up to four files for a playbook and tracks each in its own final state, where None means
 * that a reply is still due. RequestFile settles a file at once or leaves it at None, and the
 * matching reply handler fills in the result through HandleReply. The review reads only these
 * states; the recorder beside them, guarded by its lock, serves for ageing and cancelling
 * requests. Start has to succeed before the frame update has anything to do.
 */
#include "server/NetworkPlaybookWorkflow.h"

#include "core/VString.h"
#include "server/WorkflowSupport.h"

namespace kelv {

using ListStatus = DownloadManager::ListStatus;
using RequestState = DownloadWorkflowRecorder::RequestState;

WorkflowSequence::SequenceError NetworkPlaybookWorkflow::Start() {
    // The narration identifier is not checked, because a playbook may come without one.
    if (VString::IsBlank(mSportAssetID) || VString::IsBlank(mSportConfigurationAssetID) ||
        VString::IsBlank(mPlaybookAssetID)) {
        return SequenceError::IncompleteConfiguration;
    }
    WorkflowStarted();
    mCurrentStep = StepsEnum::VerifyAndDownloadAssets;
    return SequenceError::None;
}

WorkflowSequence::SequenceError NetworkPlaybookWorkflow::Cancel() {
    CancelAllDownloads();
    return SequenceError::None;
}

void NetworkPlaybookWorkflow::UpdateInMainThreadOnly() {
    if (IsWorkflowCompleted()) return;
    switch (mCurrentStep) {
        case StepsEnum::Start:
            break;
        case StepsEnum::VerifyAndDownloadAssets:
            // Set before the requests, so that they are made in one frame only.
            mCurrentStep = StepsEnum::VerifyingAndDownloadingAssets;
            mSportAssetFinalState =
                RequestFile(mSportAssetID, BindWeak(&NetworkPlaybookWorkflow::OnSportDownloaded));
            mSportConfigurationAssetFinalState =
                RequestFile(mSportConfigurationAssetID,
                            BindWeak(&NetworkPlaybookWorkflow::OnSportConfigurationDownloaded));
            mPlaybookAssetFinalState =
                RequestFile(mPlaybookAssetID, BindWeak(&NetworkPlaybookWorkflow::OnPlaybookDownloaded));
            // A blank narration identifier counts as done, so the review has nothing to wait for.
            mPlaybookAudioAssetFinalState =
                VString::IsBlank(mPlaybookAudioAssetID)
                    ? FinalState::Successful
                    : RequestFile(mPlaybookAudioAssetID,
                                  BindWeak(&NetworkPlaybookWorkflow::OnPlaybookAudioDownloaded));
            break;
        // The scope frees the lock before the review and the status callback run.
        case StepsEnum::VerifyingAndDownloadingAssets: {
            std::lock_guard lock(mAssetsBeingDownloadedLock);
            mAssetsBeingDownloaded.Update(mDeltaTime);
        }
            ReviewDownloads();
            // Also runs in the frame in which the review has just moved to RequestEnd, so the last
            // outcomes are still reported.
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

NetworkPlaybookWorkflow::FinalState NetworkPlaybookWorkflow::RequestFile(const std::string& assetID,
                                                                         Handler handler) {
    if (WorkflowSupport::KeepStoredAsset(assetID)) return FinalState::Successful;
    DownloadManager* downloads = DownloadManager::Instance();
    int32_t downloadID = 0;
    // No user data goes along: the handler tells which file a reply is for, and the recorder entry
    // is found by the asset identifier.
    const ListStatus listed =
        downloads ? downloads->AddDownloadRequestUsingAssetID(assetID, std::move(handler), {}, downloadID)
                  : ListStatus::Unknown;
    switch (listed) {
        case ListStatus::Success: {
            std::lock_guard lock(mAssetsBeingDownloadedLock);
            mAssetsBeingDownloaded.Add(std::make_shared<RequestState>(assetID, downloadID));
            return FinalState::None;
        }
        case ListStatus::AlreadyCompleted:
            // The request this one would join has answered already: the registry has the outcome.
            return WorkflowSupport::KeepStoredAsset(assetID) ? FinalState::Successful
                                                             : FinalState::UnknownError;
        // A refused request, or a missing download manager, settles the file at once; left at None
        // it would hold up the run for good.
        default:
            return FinalState::UnknownError;
    }
}

// Waits until no file is at None, whether it succeeded or failed. With three files Successful and
// the playbook at UnknownError the run still ends as SuccessfulEndOfWorkflow, so the individual
// states have to be read as well.
void NetworkPlaybookWorkflow::ReviewDownloads() {
    const bool audioDone =
        mPlaybookAudioAssetFinalState != FinalState::None || VString::IsBlank(mPlaybookAudioAssetID);
    if (mSportAssetFinalState != FinalState::None && mSportConfigurationAssetFinalState != FinalState::None &&
        mPlaybookAssetFinalState != FinalState::None && audioDone) {
        mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
        mCurrentStep = StepsEnum::RequestEnd;
    }
}

void NetworkPlaybookWorkflow::CancelAllDownloads() {
    // Without a download manager there is nothing to cancel, and the flag stays false.
    if (!DownloadManager::Instance()) return;
    // Raised before the queue is cancelled, so that HandleReply can tell the Cancelled replies
    // this causes from those of another caller's cancel.
    mDownloadsCancelled = true;
    {
        std::lock_guard lock(mAssetsBeingDownloadedLock);
        for (const auto& entry : mAssetsBeingDownloaded.Downloads()) {
            if (entry->mFinalState == FinalState::None) entry->SetFinalState(FinalState::Cancelled);
        }
    }
    WorkflowSupport::CancelDownloadQueue();
}

void NetworkPlaybookWorkflow::HandleReply(DownloadStatus status, const AssetPackage& assetPackage,
                                          FinalState& assetFinalState) {
    WorkflowSupport::LogProcessedCommunication(assetPackage);
    // Ends the run without waiting for the other files. There is no return here: the code below
    // still gives this file UnknownError, as the status is not Success.
    if (status == DownloadStatus::NotLoggedIn) {
        CancelAllDownloads();
        mFinalState = FinalStateEnum::UserNotLoggedIn;
        mCurrentStep = StepsEnum::RequestEnd;
    }
    if (status == DownloadStatus::Cancelled) {
        // After this workflow's own cancel it waits to be destroyed. Cancelled by another caller's
        // cancel of the queue, the asset gets its outcome so that the workflow still ends.
        if (mDownloadsCancelled) return;
        std::lock_guard lock(mAssetsBeingDownloadedLock);
        mAssetsBeingDownloaded.SetAllAttributesFinalState(assetPackage.mID, FinalState::Cancelled);
        assetFinalState = FinalState::Cancelled;
        return;
    }
    // A reply without a server location counts as failed, even with status Success. The test
    // follows the Cancelled branch, so a cancelled request keeps that outcome whether or not it
    // has a location.
    if (VString::IsBlank(assetPackage.mServerLocation)) {
        assetFinalState = FinalState::UnknownError;
        return;
    }
    const FinalState outcome =
        status == DownloadStatus::Success ? FinalState::Successful : FinalState::UnknownError;
    std::lock_guard lock(mAssetsBeingDownloadedLock);
    // Recorder and file state get the same outcome, so the entry no longer counts as waiting if a
    // cancel follows.
    mAssetsBeingDownloaded.SetAllAttributesFinalState(assetPackage.mID, outcome);
    assetFinalState = outcome;
}

// The reply does not say which role its file has, so each of the four handlers passes its own
// final state to HandleReply. Binding the wrong handler in the request step would settle the wrong
// file and leave the right one at None.
void NetworkPlaybookWorkflow::OnSportDownloaded(DownloadStatus status, const AssetPackage& assetPackage,
                                                const UserData&) {
    HandleReply(status, assetPackage, mSportAssetFinalState);
}

void NetworkPlaybookWorkflow::OnSportConfigurationDownloaded(DownloadStatus status,
                                                             const AssetPackage& assetPackage,
                                                             const UserData&) {
    HandleReply(status, assetPackage, mSportConfigurationAssetFinalState);
}

void NetworkPlaybookWorkflow::OnPlaybookDownloaded(DownloadStatus status, const AssetPackage& assetPackage,
                                                   const UserData&) {
    HandleReply(status, assetPackage, mPlaybookAssetFinalState);
}

void NetworkPlaybookWorkflow::OnPlaybookAudioDownloaded(DownloadStatus status,
                                                        const AssetPackage& assetPackage, const UserData&) {
    HandleReply(status, assetPackage, mPlaybookAudioAssetFinalState);
}

}  // namespace kelv
