/*
 * Runs one description request as a small state machine driven by main-thread updates. Start
 * checks the identifier, the next update makes the request, and the workflow then idles until the
 * queue's reply or a cancel moves it to RequestEnd. Two more updates pass through RequestEnd and
 * End, where the final callback gets the description or null. The request, the reply handler and
 * Cancel all steer the run through the same step and final state.
 */
#include "server/NetworkAssetInfoWorkflow.h"

#include "core/VString.h"
#include "server/WorkflowSupport.h"

namespace kelv {

using ListStatus = DownloadManager::ListStatus;

WorkflowSequence::SequenceError NetworkAssetInfoWorkflow::Start() {
    if (mCurrentStep != StepEnum::Start) return SequenceError::AlreadyStarted;
    // The request uses this copy, so changing mAssetID after Start has no effect on it. A blank
    // identifier leaves the step at Start, so Start can be called again once one is set.
    mInternalAssetID = mAssetID;
    if (VString::IsBlank(mInternalAssetID)) return SequenceError::IncompleteConfiguration;
    WorkflowStarted();
    mCurrentStep = StepEnum::QueryAssetInfo;
    return SequenceError::None;
}

WorkflowSequence::SequenceError NetworkAssetInfoWorkflow::Cancel() {
    // After End the outcome stays as it is. Cancelling before Start also moves the step on, so a
    // later Start reports AlreadyStarted.
    if (mCurrentStep != StepEnum::End) {
        mFinalState = FinalStateEnum::WorkflowCancelled;
        mCurrentStep = StepEnum::RequestEnd;
    }
    return SequenceError::None;
}

void NetworkAssetInfoWorkflow::UpdateInMainThreadOnly() {
    if (IsWorkflowCompleted()) return;
    switch (mCurrentStep) {
        case StepEnum::Start:
            break;
        case StepEnum::QueryAssetInfo:
            // The step changes before the call because QueryAssetInfo can set RequestEnd itself;
            // the other order would overwrite that and leave the workflow waiting for a reply that
            // never comes.
            mCurrentStep = StepEnum::QueryingAssetInfo;
            PerformDebugStatusCallback("NetworkAssetInfoWorkflow.StepEnum.QueryAssetInfo", mFinalState);
            QueryAssetInfo();
            break;
        case StepEnum::QueryingAssetInfo:
            PerformDebugStatusCallback("NetworkAssetInfoWorkflow.StepEnum.QueryingAssetInfo", mFinalState);
            break;
        case StepEnum::RequestEnd:
            PerformDebugStatusCallback("NetworkAssetInfoWorkflow.StepEnum.RequestEnd", mFinalState);
            mCurrentStep = StepEnum::End;
            break;
        case StepEnum::End:
            PerformDebugStatusCallback("NetworkAssetInfoWorkflow.StepEnum.End", mFinalState);
            WorkflowCompleted();
            PerformFinalStatusCallback(mAssetInfo ? &*mAssetInfo : nullptr);
            break;
    }
}

void NetworkAssetInfoWorkflow::QueryAssetInfo() {
    DownloadManager* downloads = DownloadManager::Instance();
    int32_t downloadID = 0;
    const ListStatus listed =
        downloads
            ? downloads->AddDescriptionRequestUsingAssetID(
                  mInternalAssetID, BindWeak(&NetworkAssetInfoWorkflow::OnAssetDescribed), {}, downloadID)
            : ListStatus::Unknown;
    // The request is queued and OnAssetDescribed will finish the run, so the step stays at
    // QueryingAssetInfo.
    if (listed == ListStatus::Success) return;
    if (listed == ListStatus::AlreadyCompleted) {
        // The request this one would join has answered already and registered the description.
        if (std::optional<StoredAsset> stored = WorkflowSupport::FindStoredAsset(mInternalAssetID)) {
            mAssetInfo.emplace(&*stored, StoredAsset::ConstructorOptionsEnum::StatelessCopy);
            mAssetInfoFinalState = FinalState::Successful;
            if (mFinalState == FinalStateEnum::NotDetermined)
                mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
            mCurrentStep = StepEnum::RequestEnd;
            return;
        }
    }
    // Nothing was asked, so there is no description to hand back: a failure, not a success.
    mAssetInfoFinalState = FinalState::UnknownError;
    mFinalState = FinalStateEnum::CommunicationErrorInWorkflow;
    mCurrentStep = StepEnum::RequestEnd;
}

void NetworkAssetInfoWorkflow::OnAssetDescribed(DownloadStatus status,
                                                const CommunicationPackages::AssetPackage& assetPackage,
                                                const UserData&) {
    WorkflowSupport::LogProcessedCommunication(assetPackage);
    // Tested before the general failure below, which would otherwise report a refused token as
    // WorkflowIncomplete.
    if (status == DownloadStatus::NotLoggedIn) {
        // The refusal carries no description.
        mFinalState = FinalStateEnum::UserNotLoggedIn;
        mCurrentStep = StepEnum::RequestEnd;
        return;
    }
    if (status != DownloadStatus::Success) {
        mAssetInfoFinalState = FinalState::UnknownError;
        mFinalState = FinalStateEnum::WorkflowIncomplete;
        mCurrentStep = StepEnum::RequestEnd;
        return;
    }
    // Filled as a local object and moved in at the end, so mAssetInfo never holds a half-filled
    // description.
    StoredAsset info;
    info.SetAssetID(assetPackage.mID);
    info.SetAssetFileName(assetPackage.mFileName);
    info.SetAssetDescription(assetPackage.mDescription);
    info.SetFileFormat(StoredAsset::GetFileFormatEnumFromInternetAPIString(assetPackage.mFormat));
    info.SetAssetName(assetPackage.mName);
    info.SetServerLocation(assetPackage.mServerLocation);
    info.SetServerVersion(assetPackage.mVersion);
    mAssetInfo = std::move(info);
    mAssetInfoFinalState = FinalState::Successful;
    // Only an undecided run becomes successful: a good reply arriving after Cancel keeps
    // WorkflowCancelled.
    if (mFinalState == FinalStateEnum::NotDetermined) mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
    mCurrentStep = StepEnum::RequestEnd;
}

}  // namespace kelv
