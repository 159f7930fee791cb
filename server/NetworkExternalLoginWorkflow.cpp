/*
 * Confirms an existing token by asking the server for its user, then loads that user's
 * configuration. Updates send the two requests and the reply handlers choose the next step, so
 * between a send and its reply the updates do nothing. The second request depends on the first,
 * because its configuration identifier is read from the authentication package that the first
 * reply stored in the current session. The final state reports on the login, while the fate of the
 * configuration is kept in mConfigurationFinalState.
 */
#include "server/NetworkExternalLoginWorkflow.h"

#include "core/ApplicationPreferences.h"
#include "server/UserState.h"
#include "server/WorkflowSupport.h"

namespace kelv {

WorkflowSequence::SequenceError NetworkExternalLoginWorkflow::Start() {
    WorkflowStarted();
    mCurrentStep = Steps::RetrieveUserMe;
    return SequenceError::None;
}

void NetworkExternalLoginWorkflow::UpdateInMainThreadOnly() {
    if (IsWorkflowCompleted()) return;
    switch (mCurrentStep) {
        case Steps::RetrieveUserMe: {
            // Set before sending, so that a reply delivered during the call can move the step on
            // without being overwritten here.
            mCurrentStep = Steps::RetrievingUserMe;
            CommunicationManager* comms = CommunicationManager::Instance();
            // A refused request ends the run as it stands (NotDetermined).
            if (!comms || !comms->SendUserMeRequestUsingUserState(
                              BindWeak(&NetworkExternalLoginWorkflow::OnUserMeReply))) {
                mCurrentStep = Steps::RequestEnd;
            }
            break;
        }
        case Steps::RetrieveConfiguration: {
            mCurrentStep = Steps::RetrievingConfiguration;
            CommunicationManager* comms = CommunicationManager::Instance();
            UserState* user = UserState::Instance();
            const std::string configurationID =
                user ? user->GetCurrentSession()->GetAuthenticationPackage().mConfigurationID : std::string();
            if (!comms ||
                !comms->SendConfigurationRequestUsingUserState(
                    configurationID, BindWeak(&NetworkExternalLoginWorkflow::OnConfigurationReply))) {
                // Ends like a refused first request, except that mUserMeFinalState already says
                // UserMeSuccessful.
                mCurrentStep = Steps::RequestEnd;
            }
            break;
        }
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

void NetworkExternalLoginWorkflow::OnUserMeReply(CommunicationStatus status, const std::string&, bool,
                                                 const std::string&, const CP::UserMeResponse& response,
                                                 const UserData&) {
    WorkflowSupport::LogProcessedCommunication(response);
    UserState* user = UserState::Instance();
    // A refused token is reported apart from other failures. A missing UserState counts as
    // CommunicationError even when the request itself succeeded.
    if (status == CommunicationStatus::InvalidLogin || status == CommunicationStatus::NotLoggedIn) {
        mUserMeFinalState = ErrorsEnum::InvalidAuthenticationToken;
    } else if (status != CommunicationStatus::Success || !user) {
        mUserMeFinalState = ErrorsEnum::CommunicationError;
    } else {
        const UserState::SessionPtr current = user->GetCurrentSession();
        // Copied before the session's package is replaced, since the new package is built with it.
        const std::string token = current->GetAuthenticationToken();
        const CP::AuthenticationPackage authentication =
            CommunicationPackagesDTO::UserMeToAuthentication(&response.mResponse, token);
        current->SetAuthenticationPackage(&authentication);
        mAuthenticationToken = token;
        ApplicationPreferences* preferences = ApplicationPreferences::Instance();
        if (preferences && preferences->GetRememberExternalAuthenticationTokenBetweenSessions()) {
            user->SetRememberExternalAuthenticationToken(token);
        }
        // Must follow SetAuthenticationPackage, or the session's previous language would be
        // compared. A saved "en" against a new "fr" gives true.
        mUserLanguageHasChanged = user->GetSavedSession()->GetAuthenticationPackage().mLanguageCode !=
                                  current->GetAuthenticationPackage().mLanguageCode;
        mUserMeFinalState = ErrorsEnum::UserMeSuccessful;
        mCurrentStep = Steps::RetrieveConfiguration;
        user->SaveSavedSessionToStorage();
        // mFinalState is left alone here, as the configuration reply settles it. Returning skips
        // the failure ending below.
        return;
    }
    mFinalState = FinalStateEnum::UnableToCompleteWorkflow;
    mCurrentStep = Steps::RequestEnd;
}

void NetworkExternalLoginWorkflow::OnConfigurationReply(CommunicationStatus status, const std::string&, bool,
                                                        const std::string&,
                                                        const CP::ConfigurationResponse& response,
                                                        const UserData&) {
    WorkflowSupport::LogProcessedCommunication(response);
    // Set whatever the status, since the first reply has already accepted the token. With
    // ResourceNotFound the run still ends as SuccessfulEndOfWorkflow, while
    // mConfigurationFinalState becomes UnableToRetrieveConfiguration.
    mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
    switch (status) {
        case CommunicationStatus::Success:
            if (UserState* user = UserState::Instance()) {
                user->GetCurrentSession()->SetConfigurationPackage(&response.mResponse);
                mConfigurationFinalState = ErrorsEnum::SuccessfullyRetrievedConfiguration;
            } else {
                // The reply was good, but there is no session to store it in.
                mConfigurationFinalState = ErrorsEnum::IncompleteConfiguration;
            }
            break;
        case CommunicationStatus::MissingExpectedUserData:
        case CommunicationStatus::ResourceNotFound:
            mConfigurationFinalState = ErrorsEnum::UnableToRetrieveConfiguration;
            break;
        default:
            // NotLoggedIn included.
            mConfigurationFinalState = ErrorsEnum::CommunicationError;
            break;
    }
    mCurrentStep = Steps::RequestEnd;
}

}  // namespace kelv
