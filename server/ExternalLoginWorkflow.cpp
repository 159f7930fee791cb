/*
 * Holds what the token sign-ins share: the source name, the accepted token, the two request
 * outcomes, and two callbacks with their user data. The token, the outcomes and the current step
 * are protected fields left for a derived workflow to write, and the getters here copy them out. A
 * callback has to be set before the run ends, because EndOfWorkflow uses whichever one is stored
 * at that moment.
 */
#include "server/ExternalLoginWorkflow.h"

#include "server/WorkflowSupport.h"

namespace kelv {

void ExternalLoginWorkflow::SetAuthenticationSource(std::string_view source) {
    mAuthenticationSource = WorkflowSupport::BlankToEmpty(source);
}

void ExternalLoginWorkflow::GetAuthenticationSourceAndToken(std::string& source, std::string& token) const {
    source = mAuthenticationSource;
    token = mAuthenticationToken;
}

void ExternalLoginWorkflow::GetFinalStates(ErrorsEnum& userMeFinalState,
                                           ErrorsEnum& configurationFinalState) const {
    userMeFinalState = mUserMeFinalState;
    configurationFinalState = mConfigurationFinalState;
}

void ExternalLoginWorkflow::SetWorkflowFinalStatusCallback(FinalStatusCallback callback, UserData userData) {
    mWorkflowFinalStatusCallback = std::move(callback);
    mWorkflowFinalStatusCallbackUserData = std::move(userData);
}

void ExternalLoginWorkflow::SetWorkflowUpdateStatusCallback(UpdateStatusCallback callback,
                                                            UserData userData) {
    mWorkflowUpdateStatusCallback = std::move(callback);
    mWorkflowUpdateStatusCallbackUserData = std::move(userData);
}

void ExternalLoginWorkflow::PerformWorkflowFinalStatusCallback() {
    InvokeCallback("ExternalLoginWorkflow.PerformWorkflowFinalStatusCallback", mWorkflowFinalStatusCallback,
                   mFinalState, std::string(), false, mWorkflowFinalStatusCallbackUserData);
}

void ExternalLoginWorkflow::PerformWorkflowUpdateStatusCallback(ErrorsEnum errorCode) {
    InvokeCallback("ExternalLoginWorkflow.PerformWorkflowUpdateStatusCallback", mWorkflowUpdateStatusCallback,
                   errorCode, std::string(), false, mWorkflowUpdateStatusCallbackUserData);
}

// Set mFinalState and both outcomes before this call: the callback receives the state as it stands
// and may read the outcomes through GetFinalStates.
void ExternalLoginWorkflow::EndOfWorkflow() {
    WorkflowCompleted();
    PerformWorkflowFinalStatusCallback();
}

}  // namespace kelv
