/*
 * Checks the local availability of a technique and its two optional companions, and lets a missing
 * one decide the final state. VerifyAssets stores three outcomes in one update, and the next
 * update combines them, so they can be read in the callback between the two. An optional asset
 * without an identifier never stands in the way of success.
 */
#include "server/OfflineTechniqueWorkflow.h"

#include "core/VString.h"
#include "server/WorkflowSupport.h"

namespace kelv {

namespace {

using FinalState = DownloadWorkflowRecorder::FinalState;

// A blank identifier gives NotNeeded, which keeps "not asked for" apart from "asked for but
// missing".
FinalState OptionalAssetOutcome(const std::string& assetID) {
    if (VString::IsBlank(assetID)) return FinalState::NotNeeded;
    return WorkflowSupport::IsAvailable(assetID) ? FinalState::Successful : FinalState::NotFound;
}

bool IsSatisfied(FinalState outcome) {
    return outcome == FinalState::Successful || outcome == FinalState::NotNeeded;
}

}  // namespace

WorkflowSequence::SequenceError OfflineTechniqueWorkflow::Start() {
    if (VString::IsBlank(mTechniqueAssetID)) return SequenceError::IncompleteConfiguration;
    WorkflowStarted();
    mCurrentStep = StepEnum::VerifyAssets;
    return SequenceError::None;
}

WorkflowSequence::SequenceError OfflineTechniqueWorkflow::Cancel() {
    // Cancelling while RequestEnd is pending still replaces a final state already decided, since
    // the steps after it leave mFinalState alone.
    if (mCurrentStep != StepEnum::End) {
        mFinalState = FinalStateEnum::WorkflowCancelled;
        mCurrentStep = StepEnum::RequestEnd;
    }
    return SequenceError::None;
}

void OfflineTechniqueWorkflow::VerifyAssets() {
    // Start has refused a blank technique identifier, so this asset is looked up directly and has
    // no NotNeeded outcome.
    mTechniqueAssetFinalState =
        WorkflowSupport::IsAvailable(mTechniqueAssetID) ? FinalState::Successful : FinalState::NotFound;
    mTechniqueAudioAssetFinalState = OptionalAssetOutcome(mTechniqueAudioAssetID);
    mSportConfigurationFinalState = OptionalAssetOutcome(mSportConfigurationAssetID);
}

void OfflineTechniqueWorkflow::UpdateInMainThreadOnly() {
    if (IsWorkflowCompleted()) return;
    switch (mCurrentStep) {
        case StepEnum::VerifyAssets:
            mCurrentStep = StepEnum::VerifyingAssets;
            VerifyAssets();
            PerformUpdateStatusCallback(ErrorsEnum::None);
            break;
        case StepEnum::VerifyingAssets:
            // Technique Successful, narration NotNeeded and configuration Successful end in
            // success; if the narration is NotFound instead, the result is WorkflowIncomplete. The
            // state is set before the callback so that it can be read there.
            mFinalState = IsSatisfied(mTechniqueAssetFinalState) &&
                                  IsSatisfied(mTechniqueAudioAssetFinalState) &&
                                  IsSatisfied(mSportConfigurationFinalState)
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
