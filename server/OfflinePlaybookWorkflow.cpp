/*
 * Looks up the assets a playbook needs and records one outcome for each, without letting a missing
 * one stop the workflow. Start refuses incomplete identifiers; otherwise VerifyAssets runs in the
 * first update and the later ones report and finish. Success therefore means that the check was
 * made, and HasAllAssets has to be asked before the playbook is shown.
 */
#include "server/OfflinePlaybookWorkflow.h"

#include "core/VString.h"
#include "server/WorkflowSupport.h"

namespace kelv {

WorkflowSequence::SequenceError OfflinePlaybookWorkflow::Start() {
    if (VString::IsBlank(mSportAssetID) || VString::IsBlank(mSportConfigurationAssetID) ||
        VString::IsBlank(mPlaybookAssetID)) {
        // Going to End skips RequestEnd, which would otherwise turn NotDetermined into success.
        mCurrentStep = StepsEnum::End;
        return SequenceError::IncompleteConfiguration;
    }
    WorkflowStarted();
    mCurrentStep = StepsEnum::VerifyAndDownloadAssets;
    return SequenceError::None;
}

void OfflinePlaybookWorkflow::VerifyAssets() {
    // The lookup also reserves the asset. The four outcomes are computed in full before they are
    // combined, so a missing sport definition does not keep the playbook from being reserved.
    const auto outcome = [](const std::string& assetID) {
        return WorkflowSupport::ReserveIfAvailable(assetID) ? FinalState::Successful : FinalState::NotFound;
    };
    mSportAssetFinalState = outcome(mSportAssetID);
    mSportConfigurationAssetFinalState = outcome(mSportConfigurationAssetID);
    mPlaybookAssetFinalState = outcome(mPlaybookAssetID);
    // A playbook without narration counts as Successful here, not NotNeeded, because mHasAllAssets
    // compares with Successful alone. With the other three assets stored and no narration
    // identifier, it becomes true.
    mPlaybookAudioAssetFinalState =
        VString::IsBlank(mPlaybookAudioAssetID) ? FinalState::Successful : outcome(mPlaybookAudioAssetID);
    mHasAllAssets = mSportAssetFinalState == FinalState::Successful &&
                    mSportConfigurationAssetFinalState == FinalState::Successful &&
                    mPlaybookAssetFinalState == FinalState::Successful &&
                    mPlaybookAudioAssetFinalState == FinalState::Successful;
}

void OfflinePlaybookWorkflow::UpdateInMainThreadOnly() {
    if (IsWorkflowCompleted()) return;
    switch (mCurrentStep) {
        case StepsEnum::Start:
            break;
        case StepsEnum::VerifyAndDownloadAssets:
            mCurrentStep = StepsEnum::VerifyingAndDownloadingAssets;
            VerifyAssets();
            PerformUpdateStatusCallback(ErrorsEnum::None);
            break;
        case StepsEnum::VerifyingAndDownloadingAssets:
            PerformUpdateStatusCallback(ErrorsEnum::None);
            mCurrentStep = StepsEnum::RequestEnd;
            break;
        case StepsEnum::RequestEnd:
            if (mFinalState == FinalStateEnum::NotDetermined)
                mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
            mCurrentStep = StepsEnum::End;
            break;
        case StepsEnum::End:
            EndOfWorkflow();
            break;
    }
}

}  // namespace kelv
