/*
 * Answers from local storage alone whether one picture can be shown, as a step machine that runs
 * one step per update. Start sets the first step; the lookup result then waits in
 * mImageAssetFinalState for the following update, which turns it into mFinalState.
 */
#include "server/OfflineImageWorkflow.h"

#include "core/VString.h"
#include "server/WorkflowSupport.h"

namespace kelv {

WorkflowSequence::SequenceError OfflineImageWorkflow::Start() {
    if (VString::IsBlank(mImageAssetID)) return SequenceError::IncompleteConfiguration;
    WorkflowStarted();
    mCurrentStep = StepEnum::VerifyAssets;
    return SequenceError::None;
}

WorkflowSequence::SequenceError OfflineImageWorkflow::Cancel() {
    // A cancelled workflow still passes through RequestEnd and End, so EndOfWorkflow is reached by
    // the usual path. Once at End, the final state already decided is kept.
    if (mCurrentStep != StepEnum::End) {
        mFinalState = FinalStateEnum::WorkflowCancelled;
        mCurrentStep = StepEnum::RequestEnd;
    }
    return SequenceError::None;
}

void OfflineImageWorkflow::UpdateInMainThreadOnly() {
    if (IsWorkflowCompleted()) return;
    switch (mCurrentStep) {
        case StepEnum::VerifyAssets:
            // The step moves on before the callback, so that a Cancel made inside it, which sets
            // RequestEnd, is not overwritten.
            mCurrentStep = StepEnum::VerifyingAssets;
            mImageAssetFinalState = WorkflowSupport::ReserveIfAvailable(mImageAssetID)
                                        ? FinalState::Successful
                                        : FinalState::NotFound;
            PerformUpdateStatusCallback(ErrorsEnum::None);
            break;
        case StepEnum::VerifyingAssets:
            mFinalState = (mImageAssetFinalState == FinalState::Successful ||
                           mImageAssetFinalState == FinalState::NotNeeded)
                              ? FinalStateEnum::SuccessfulEndOfWorkflow
                              : FinalStateEnum::WorkflowIncomplete;
            PerformUpdateStatusCallback(ErrorsEnum::None);
            mCurrentStep = StepEnum::RequestEnd;
            break;
        case StepEnum::RequestEnd:
            mCurrentStep = StepEnum::End;
            break;
        case StepEnum::End:
            EndOfWorkflow();
            break;
        default:
            break;
    }
}

}  // namespace kelv
