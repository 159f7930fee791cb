/*
 * Makes one image available, asking for a download only when it is not stored yet. The first
 * update after Start makes the request, and later updates poll mImageAssetFinalState, which is
 * written by RequestImage when the answer is known at once and by the download reply otherwise.
 * Any value but None leads to the end of the run. The download recorder is touched by updates,
 * cancelling and replies, so access to it goes through a lock.
 */
#include "server/NetworkImageWorkflow.h"

#include "core/VString.h"
#include "server/WorkflowSupport.h"

namespace kelv {

using ListStatus = DownloadManager::ListStatus;

WorkflowSequence::SequenceError NetworkImageWorkflow::Start() {
    if (VString::IsBlank(mImageAssetID)) return SequenceError::IncompleteConfiguration;
    WorkflowStarted();
    mCurrentStep = StepEnum::VerifyAssets;
    return SequenceError::None;
}

WorkflowSequence::SequenceError NetworkImageWorkflow::Cancel() {
    CancelAllDownloads();
    if (mCurrentStep != StepEnum::End) {
        mFinalState = FinalStateEnum::WorkflowCancelled;
        mCurrentStep = StepEnum::RequestEnd;
    }
    return SequenceError::None;
}

void NetworkImageWorkflow::UpdateInMainThreadOnly() {
    if (IsWorkflowCompleted()) return;
    switch (mCurrentStep) {
        case StepEnum::Start:
            break;
        case StepEnum::VerifyAssets:
            mCurrentStep = StepEnum::VerifyingAssets;
            PerformDebugStatusCallback("NetworkImageWorkflow.StepEnum.VerifyAssets", mFinalState);
            RequestImage();
            break;
        case StepEnum::VerifyingAssets:
            PerformDebugStatusCallback("NetworkImageWorkflow.StepEnum.VerifyingAssets", mFinalState);
            // Nothing is waited for here or in DownloadAssets. With a stored image, the fourth
            // update after Start reviews the result and the sixth reaches EndOfWorkflow.
            mCurrentStep = StepEnum::DownloadAssets;
            break;
        case StepEnum::DownloadAssets:
            PerformDebugStatusCallback("NetworkImageWorkflow.StepEnum.DownloadAssets", mFinalState);
            mCurrentStep = StepEnum::DownloadingAssets;
            break;
        case StepEnum::DownloadingAssets: {
            PerformDebugStatusCallback("NetworkImageWorkflow.StepEnum.DownloadingAssets", mFinalState);
            {
                // Released before the callbacks below, since one that calls Cancel would need the
                // same lock.
                std::lock_guard lock(mAssetsBeingDownloadedLock);
                mAssetsBeingDownloaded.Update(mDeltaTime);
            }
            ReviewDownloads();
            PerformUpdateStatusCallback(ErrorsEnum::None);
            break;
        }
        case StepEnum::RequestEnd:
            PerformDebugStatusCallback("NetworkImageWorkflow.StepEnum.RequestEnd", mFinalState);
            mCurrentStep = StepEnum::End;
            break;
        case StepEnum::End:
            PerformDebugStatusCallback("NetworkImageWorkflow.StepEnum.End", mFinalState);
            EndOfWorkflow();
            break;
    }
}

void NetworkImageWorkflow::RequestImage() {
    // A stored image needs no request; setting the result is enough, as ReviewDownloads ends the
    // run later.
    if (WorkflowSupport::KeepStoredAsset(mImageAssetID)) {
        mImageAssetFinalState = FinalState::Successful;
        return;
    }
    DownloadManager* downloads = DownloadManager::Instance();
    int32_t downloadID = 0;
    const ListStatus listed =
        downloads ? downloads->AddDownloadRequestUsingAssetID(
                        mImageAssetID, BindWeak(&NetworkImageWorkflow::OnImageDownloaded), {}, downloadID)
                  : ListStatus::Unknown;
    switch (listed) {
        // The result stays None until OnImageDownloaded sets it, which keeps the workflow in
        // DownloadingAssets.
        case ListStatus::Success: {
            std::lock_guard lock(mAssetsBeingDownloadedLock);
            mAssetsBeingDownloaded.Add(
                std::make_shared<DownloadWorkflowRecorder::RequestState>(mImageAssetID, downloadID));
            break;
        }
        case ListStatus::AlreadyCompleted:
            // The request this one would join has answered already: the registry has the outcome.
            mImageAssetFinalState = WorkflowSupport::KeepStoredAsset(mImageAssetID)
                                        ? FinalState::Successful
                                        : FinalState::UnknownError;
            break;
        // Also reached without a download manager. The failure is recorded as a result, so the
        // workflow ends instead of waiting for a reply.
        default:
            mImageAssetFinalState = FinalState::UnknownError;
            break;
    }
}

void NetworkImageWorkflow::ReviewDownloads() {
    if (mImageAssetFinalState == FinalState::None) {
        PerformDebugStatusCallback(
            "NetworkImageWorkflow.ReviewDownloads: mImageAssetFinalState not terminal.", mFinalState);
        return;
    }
    RequestEndOfWorkflow();
}

void NetworkImageWorkflow::RequestEndOfWorkflow() {
    // UserNotLoggedIn and WorkflowCancelled are kept. A failed image still ends as
    // SuccessfulEndOfWorkflow, so whether it arrived must be read from mImageAssetFinalState.
    if (mFinalState == FinalStateEnum::NotDetermined) mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
    mCurrentStep = StepEnum::RequestEnd;
}

void NetworkImageWorkflow::CancelAllDownloads() {
    {
        // The lock ends with this block, before the queue is cancelled, so a reply triggered by
        // that call can still take it.
        std::lock_guard lock(mAssetsBeingDownloadedLock);
        for (const auto& entry : mAssetsBeingDownloaded.Downloads())
            entry->SetFinalState(FinalState::Cancelled);
    }
    WorkflowSupport::CancelDownloadQueue();
}

void NetworkImageWorkflow::OnImageDownloaded(DownloadStatus status,
                                             const CommunicationPackages::AssetPackage& assetPackage,
                                             const UserData&) {
    WorkflowSupport::LogProcessedCommunication(assetPackage);
    if (status == DownloadStatus::NotLoggedIn) {
        // Called without the lock held, because it takes the lock itself. The outcome of this
        // reply is still recorded below.
        CancelAllDownloads();
        mFinalState = FinalStateEnum::UserNotLoggedIn;
        mCurrentStep = StepEnum::RequestEnd;
    }
    const FinalState outcome = WorkflowSupport::OutcomeOfDownload(status, true);
    {
        std::lock_guard lock(mAssetsBeingDownloadedLock);
        mAssetsBeingDownloaded.SetAllAttributesFinalState(assetPackage.mID, outcome);
    }
    // Written last: ReviewDownloads polls this value, so the recorder is already up to date when
    // the workflow sees a result.
    mImageAssetFinalState = outcome;
}

}  // namespace kelv
