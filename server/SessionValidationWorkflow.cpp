/*
 * Reports the end of a token check and gives back its two partial outcomes. The deriving workflow
 * records the users-me and configuration results and sets mFinalState, then calls EndOfWorkflow.
 * The final callback receives only the overall state, so the receiver calls GetFinalStates to
 * learn which request decided it.
 */
#include "server/SessionValidationWorkflow.h"

namespace kelv {

void SessionValidationWorkflow::GetFinalStates(ErrorsEnum& userMeFinalState,
                                               ErrorsEnum& configurationFinalState) const {
    // An outcome still at None means that no result has been recorded for that request.
    userMeFinalState = mUserMeFinalState;
    configurationFinalState = mConfigurationFinalState;
}

void SessionValidationWorkflow::SetWorkflowFinalStatusCallback(FinalStatusCallback callback,
                                                               UserData userData) {
    // Callback and user data are replaced together and without a lock, so set them before the run
    // starts.
    mWorkflowFinalStatusCallback = std::move(callback);
    mWorkflowFinalStatusCallbackUserData = std::move(userData);
}

void SessionValidationWorkflow::SetWorkflowUpdateStatusCallback(UpdateStatusCallback callback,
                                                                UserData userData) {
    mWorkflowUpdateStatusCallback = std::move(callback);
    mWorkflowUpdateStatusCallbackUserData = std::move(userData);
}

void SessionValidationWorkflow::PerformWorkflowFinalStatusCallback() {
    InvokeCallback("SessionValidationWorkflow.PerformWorkflowFinalStatusCallback",
                   mWorkflowFinalStatusCallback, mFinalState, std::string(), false,
                   mWorkflowFinalStatusCallbackUserData);
}

void SessionValidationWorkflow::PerformWorkflowUpdateStatusCallback(ErrorsEnum errorCode) {
    InvokeCallback("SessionValidationWorkflow.PerformWorkflowUpdateStatusCallback",
                   mWorkflowUpdateStatusCallback, errorCode, std::string(), false,
                   mWorkflowUpdateStatusCallbackUserData);
}

void SessionValidationWorkflow::EndOfWorkflow() {
    // Marked first, so the callback already sees a completed workflow.
    WorkflowCompleted();
    PerformWorkflowFinalStatusCallback();
}

}  // namespace kelv
