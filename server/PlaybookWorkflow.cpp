/*
 * Stores what a playbook run works on, gives back its per-asset outcomes and reports its end. The
 * caller sets the four identifiers and the callbacks first; the deriving workflow then fills in
 * the outcomes and mFinalState, and EndOfWorkflow closes the run. The callbacks carry no asset
 * details, so a receiver that needs them asks GetWorkflowAssetFinalStates.
 */
#include "server/PlaybookWorkflow.h"

#include "server/WorkflowSupport.h"

namespace kelv {

void PlaybookWorkflow::SetWorkflowAssetsIDs(std::string_view sportAssetID,
                                            std::string_view sportConfigurationAssetID,
                                            std::string_view playbookAssetID,
                                            std::string_view playbookAudioAssetID) {
    // The four parameters share one type, so a swapped pair still compiles: the order is sport,
    // configuration, playbook, audio. Only the identifiers change here; outcomes already in the
    // final-state members stay.
    mSportAssetID = WorkflowSupport::BlankToEmpty(sportAssetID);
    mSportConfigurationAssetID = WorkflowSupport::BlankToEmpty(sportConfigurationAssetID);
    mPlaybookAssetID = WorkflowSupport::BlankToEmpty(playbookAssetID);
    mPlaybookAudioAssetID = WorkflowSupport::BlankToEmpty(playbookAudioAssetID);
}

void PlaybookWorkflow::GetWorfklowAssetsIDs(std::string& sportAssetID, std::string& sportConfigurationAssetID,
                                            std::string& playbookAssetID,
                                            std::string& playbookAudioAssetID) const {
    sportAssetID = mSportAssetID;
    sportConfigurationAssetID = mSportConfigurationAssetID;
    playbookAssetID = mPlaybookAssetID;
    playbookAudioAssetID = mPlaybookAudioAssetID;
}

void PlaybookWorkflow::GetWorkflowAssetFinalStates(FinalState& sportAssetFinalState,
                                                   FinalState& sportConfigurationAssetFinalState,
                                                   FinalState& playbookAssetFinalState,
                                                   FinalState& playbookAudioAssetFinalState) const {
    // Copied without taking a lock, so read them when no step is running on another thread, for
    // instance from the final-status callback.
    sportAssetFinalState = mSportAssetFinalState;
    sportConfigurationAssetFinalState = mSportConfigurationAssetFinalState;
    playbookAssetFinalState = mPlaybookAssetFinalState;
    playbookAudioAssetFinalState = mPlaybookAudioAssetFinalState;
}

void PlaybookWorkflow::SetWorkflowFinalStatusCallback(FinalStatusCallback callback, UserData userData) {
    mWorkflowFinalStatusCallback = std::move(callback);
    mWorkflowFinalStatusCallbackUserData = std::move(userData);
}

void PlaybookWorkflow::SetWorkflowUpdateStatusCallback(UpdateStatusCallback callback, UserData userData) {
    mWorkflowUpdateStatusCallback = std::move(callback);
    mWorkflowUpdateStatusCallbackUserData = std::move(userData);
}

void PlaybookWorkflow::PerformFinalStatusCallback() {
    // The label contains "Workflow" where the method name does not; a search for the label leads
    // here.
    InvokeCallback("PlaybookWorkflow.PerformWorkflowFinalStatusCallback", mWorkflowFinalStatusCallback,
                   mFinalState, std::string(), false, mWorkflowFinalStatusCallbackUserData);
}

void PlaybookWorkflow::PerformUpdateStatusCallback(ErrorsEnum errorCode) {
    InvokeCallback("PlaybookWorkflow.PerformWorkflowUpdateStatusCallback", mWorkflowUpdateStatusCallback,
                   errorCode, std::string(), false, mWorkflowUpdateStatusCallbackUserData);
}

void PlaybookWorkflow::EndOfWorkflow() {
    // Completion is marked before the callback runs, so a receiver that looks at the workflow
    // finds it already ended.
    WorkflowCompleted();
    PerformFinalStatusCallback();
}

}  // namespace kelv
