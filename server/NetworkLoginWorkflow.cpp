/*
 * Signs a user in with two server requests, one after the other, driven by a step variable. The
 * frame update sends a request and moves to a waiting step, and the reply callback moves the step
 * on again. The authentication reply has to fill the current session first, because the
 * configuration request takes its identifier from there. Failures leave through RequestEnd too, so
 * the run closes the same way whatever happened.
 */
#include "server/NetworkLoginWorkflow.h"

#include "core/ApplicationPreferences.h"
#include "core/VString.h"
#include "server/UserState.h"
#include "server/WorkflowSupport.h"

namespace kelv {

WorkflowSequence::SequenceError NetworkLoginWorkflow::Start() {
    WorkflowStarted();
    mCurrentStep = Steps::Authenticate;
    return SequenceError::None;
}

void NetworkLoginWorkflow::UpdateInMainThreadOnly() {
    if (IsWorkflowCompleted()) return;
    switch (mCurrentStep) {
        case Steps::Authenticate: {
            // The waiting step is set before the request goes out, so the login is sent once and a
            // step set by the reply is not overwritten afterwards.
            mCurrentStep = Steps::Authenticating;
            CommunicationManager* comms = CommunicationManager::Instance();
            if (!comms || !comms->SendLoginRequest(mUsername, mPassword,
                                                   BindWeak(&NetworkLoginWorkflow::OnAuthenticationReply))) {
                // An unsent request gets no reply to move the step, so the run would stay in
                // Authenticating. The final states are left as they were.
                mCurrentStep = Steps::RequestEnd;
            }
            break;
        }
        case Steps::RetrieveConfiguration:
            mCurrentStep = Steps::RetrievingConfiguration;
            RequestConfiguration();
            break;
        // Ending takes two updates: this one only moves to End, and the next one calls
        // EndOfWorkflow.
        case Steps::RequestEnd:
            mCurrentStep = Steps::End;
            break;
        case Steps::End:
            EndOfWorkflow();
            break;
        // Authenticating and RetrievingConfiguration land here and do nothing; the reply callbacks
        // lead out of them.
        default:
            break;
    }
}

void NetworkLoginWorkflow::RequestConfiguration() {
    CommunicationManager* comms = CommunicationManager::Instance();
    UserState* user = UserState::Instance();
    // Without a UserState the request is still sent, with an empty identifier.
    const std::string configurationID =
        user ? user->GetCurrentSession()->GetAuthenticationPackage().mConfigurationID : std::string();
    // A refused request ends the run as it stands (NotDetermined).
    if (!comms || !comms->SendConfigurationRequestUsingUserState(
                      configurationID, BindWeak(&NetworkLoginWorkflow::OnConfigurationReply))) {
        mCurrentStep = Steps::RequestEnd;
    }
}

void NetworkLoginWorkflow::OnAuthenticationReply(CommunicationStatus status, const std::string&, bool,
                                                 const std::string&,
                                                 const CP::AuthenticationResponse& response,
                                                 const UserData&) {
    WorkflowSupport::LogProcessedCommunication(response);
    const std::string& token = response.mResponse.mAuthenticationToken;
    // A Success reply with a blank token counts as refused credentials, because there is nothing
    // to sign in with. NotLoggedIn gives InvalidLoginCredentials as well, while a status outside
    // these cases gives CommunicationError.
    const bool refused = status == CommunicationStatus::InvalidLogin ||
                         status == CommunicationStatus::NotLoggedIn ||
                         (status == CommunicationStatus::Success && VString::IsBlank(token));
    if (refused || status != CommunicationStatus::Success) {
        mAuthenticationFinalState =
            refused ? ErrorsEnum::InvalidLoginCredentials : ErrorsEnum::CommunicationError;
        mFinalState = FinalStateEnum::UnableToCompleteWorkflow;
        mCurrentStep = Steps::RequestEnd;
        return;
    }

    UserState* user = UserState::Instance();
    if (!user) {
        mAuthenticationFinalState = ErrorsEnum::Unknown;
        mFinalState = FinalStateEnum::UnableToCompleteWorkflow;
        mCurrentStep = Steps::RequestEnd;
        return;
    }
    const UserState::SessionPtr current = user->GetCurrentSession();
    const UserState::SessionPtr saved = user->GetSavedSession();
    // This has to come before the comparisons below, which read the new user and language from the
    // current session.
    current->SetAuthenticationPackage(&response.mResponse);
    mReceivedAuthenticationToken = token;
    ApplicationPreferences* preferences = ApplicationPreferences::Instance();
    if (preferences && preferences->GetRememberAuthenticationTokenBetweenSessions()) {
        user->SetRememberMeAuthenticationToken(token);
        user->SaveSavedSessionToStorage();
    }
    // With "en" in the saved session and "de" in the reply this becomes true.
    mUserLanguageHasChanged =
        saved->GetAuthenticationPackage().mLanguageCode != current->GetAuthenticationPackage().mLanguageCode;
    mUserHasChanged =
        saved->GetAuthenticationPackage().mUserID != current->GetAuthenticationPackage().mUserID;
    // Only the authentication outcome is settled here; mFinalState waits for the configuration
    // step.
    mAuthenticationFinalState = ErrorsEnum::LoginSuccessful;
    mCurrentStep = Steps::RetrieveConfiguration;
}

void NetworkLoginWorkflow::OnConfigurationReply(CommunicationStatus status, const std::string&, bool,
                                                const std::string&, const CP::ConfigurationResponse& response,
                                                const UserData&) {
    WorkflowSupport::LogProcessedCommunication(response);
    // The run ends as successful for every status, because the sign-in itself has gone through.
    // Whether the configuration arrived can be read only from mConfigurationFinalState.
    mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
    switch (status) {
        case CommunicationStatus::Success:
            if (UserState* user = UserState::Instance()) {
                user->GetCurrentSession()->SetConfigurationPackage(&response.mResponse);
                mConfigurationFinalState = ErrorsEnum::SuccessfullyRetrievedConfiguration;
            } else {
                // The reply was good, but without a UserState there is no session to hold the
                // configuration.
                mConfigurationFinalState = ErrorsEnum::IncompleteConfiguration;
            }
            break;
        case CommunicationStatus::MissingExpectedUserData:
        case CommunicationStatus::ResourceNotFound:
            mConfigurationFinalState = ErrorsEnum::UnableToRetrieveConfiguration;
            break;
        case CommunicationStatus::NotLoggedIn:
            mConfigurationFinalState = ErrorsEnum::InvalidAuthenticationToken;
            break;
        default:
            mConfigurationFinalState = ErrorsEnum::CommunicationError;
            break;
    }
    mCurrentStep = Steps::RequestEnd;
}

}  // namespace kelv
