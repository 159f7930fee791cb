/*
 * Signs the user in from what UserState remembers, one step per update. IsRecognised decides the
 * path: a recognised user goes on to the configuration step, a refused one goes straight to
 * RequestEnd, and both finish at End. mAuthenticationFinalState and mConfigurationFinalState keep
 * the two outcomes apart from the workflow's own mFinalState.
 */
#include "server/OfflineLoginWorkflow.h"

#include "core/VString.h"
#include "server/UserState.h"
#include "server/WorkflowSupport.h"

namespace kelv {

WorkflowSequence::SequenceError OfflineLoginWorkflow::Start() {
    WorkflowStarted();
    mCurrentStep = Steps::Authenticate;
    return SequenceError::None;
}

bool OfflineLoginWorkflow::IsRecognised() const {
    const UserState* user = UserState::Instance();
    if (!user) return false;
    // The last authentication source plays no part in this mode; it matters when a remembered
    // token stands in for typed credentials.
    if (mLoginMode == LoginModeEnum::UsernamePassword) {
        return user->IsValidSavedUsernameAndPassword(mUsername, mPassword);
    }
    switch (user->GetLastAuthenticationSource()) {
        case UserState::Source::Kelv:
            return !VString::IsBlank(user->GetRememberMeAuthenticationToken());
        case UserState::Source::SportsEngine:
        case UserState::Source::TeamSnap:
            return !VString::IsBlank(user->GetRememberExternalAuthenticationToken());
        // Any other source is refused, even when a token is still remembered.
        default:
            return false;
    }
}

void OfflineLoginWorkflow::UpdateInMainThreadOnly() {
    if (IsWorkflowCompleted()) return;
    switch (mCurrentStep) {
        case Steps::Authenticate:
            // This value does not outlast the update, as both branches below replace it. Without a
            // UserState instance the outcome is InvalidLoginCredentials, the same as for wrong
            // credentials.
            mCurrentStep = Steps::Authenticating;
            if (IsRecognised()) {
                mAuthenticationFinalState = ErrorsEnum::LoginSuccessful;
                mCurrentStep = Steps::RetrieveConfiguration;
            } else {
                mAuthenticationFinalState = ErrorsEnum::InvalidLoginCredentials;
                mFinalState = FinalStateEnum::UnableToCompleteWorkflow;
                mCurrentStep = Steps::RequestEnd;
            }
            break;
        case Steps::RetrieveConfiguration:
            mCurrentStep = Steps::RetrievingConfiguration;
            // Nothing is copied here: the package handed over is the one the current session
            // already holds.
            if (UserState* user = UserState::Instance()) {
                WorkflowSupport::LogProcessedCommunication(
                    user->GetCurrentSession()->GetConfigurationPackage());
            }
            mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
            mConfigurationFinalState = ErrorsEnum::SuccessfullyRetrievedConfiguration;
            mCurrentStep = Steps::RequestEnd;
            break;
        case Steps::RequestEnd:
            mCurrentStep = Steps::End;
            break;
        case Steps::End:
            EndOfWorkflow();
            break;
        default:
            break;
    }
}

}  // namespace kelv
