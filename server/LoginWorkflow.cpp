/*
 * Holds what the own-account sign-ins share: credentials, login mode, two outcomes and two
 * callbacks with their user data. The password is wiped whenever it is replaced and when the
 * workflow is destroyed. A derived workflow fills in the outcomes and mFinalState, then calls
 * EndOfWorkflow, which reports through the stored callback.
 */
#include "server/LoginWorkflow.h"

#include "server/WorkflowSupport.h"

namespace kelv {

namespace {

// Zeroes the characters in place before clearing, since clear alone only sets the length to 0 and
// may leave the old text in the buffer.
void Overwrite(std::string& secret) {
    // Through a volatile pointer, so that the stores are not dropped as dead.
    volatile char* bytes = secret.data();
    for (size_t i = 0; i < secret.size(); ++i) bytes[i] = '\0';
    secret.clear();
}

}  // namespace

LoginWorkflow::~LoginWorkflow() { Overwrite(mPassword); }

// The old password is wiped before the new one is read, so the password argument must not be a
// view of GetPassword's own string.
void LoginWorkflow::SetCredentials(std::string_view username, std::string_view password) {
    mUsername = WorkflowSupport::BlankToEmpty(username);
    Overwrite(mPassword);
    mPassword = WorkflowSupport::BlankToEmpty(password);
}

// A number outside the enum, such as 5, also ends up as UsernamePassword.
void LoginWorkflow::SetLoginMode(LoginModeEnum mode) {
    mLoginMode = mode == LoginModeEnum::AuthenticationToken ? LoginModeEnum::AuthenticationToken
                                                            : LoginModeEnum::UsernamePassword;
}

void LoginWorkflow::GetFinalStates(ErrorsEnum& authenticationFinalState,
                                   ErrorsEnum& configurationFinalState) const {
    authenticationFinalState = mAuthenticationFinalState;
    configurationFinalState = mConfigurationFinalState;
}

void LoginWorkflow::SetWorkflowFinalStatusCallback(FinalStatusCallback callback, UserData userData) {
    mWorkflowFinalStatusCallback = std::move(callback);
    mWorkflowFinalStatusCallbackUserData = std::move(userData);
}

void LoginWorkflow::SetWorkflowUpdateStatusCallback(UpdateStatusCallback callback, UserData userData) {
    mWorkflowUpdateStatusCallback = std::move(callback);
    mWorkflowUpdateStatusCallbackUserData = std::move(userData);
}

void LoginWorkflow::PerformWorkflowFinalStatusCallback() {
    InvokeCallback("LoginWorkflow.PerformWorkflowFinalStatusCallback", mWorkflowFinalStatusCallback,
                   mFinalState, std::string(), false, mWorkflowFinalStatusCallbackUserData);
}

void LoginWorkflow::PerformWorkflowUpdateStatusCallback(ErrorsEnum errorCode) {
    InvokeCallback("LoginWorkflow.PerformWorkflowUpdateStatusCallback", mWorkflowUpdateStatusCallback,
                   errorCode, std::string(), false, mWorkflowUpdateStatusCallbackUserData);
}

// The workflow is already marked completed when the callback runs, and mFinalState must have its
// last value by then.
void LoginWorkflow::EndOfWorkflow() {
    WorkflowCompleted();
    PerformWorkflowFinalStatusCallback();
}

}  // namespace kelv
