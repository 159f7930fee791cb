#pragma once
// NetworkLoginWorkflow: the own-account sign-in against the server (type NetworkLogin). Steps:
// Authenticate sends the user name and password, the reply moves on to RetrieveConfiguration (or
// ends the run), RetrieveConfiguration asks for the configuration of the authentication record,
// the reply ends the run; RequestEnd, End.
//
// On success the current session holds the server's authentication record (token included) and
// its configuration; with the preference RememberAuthenticationTokenBetweenSessions the token is
// also remembered as the own-account token and a save of the saved session is flagged.

#include "server/CommunicationManager.h"
#include "server/LoginWorkflow.h"

namespace kelv {

class NetworkLoginWorkflow : public WorkflowOfType<NetworkLoginWorkflow, LoginWorkflow,
                                                   WorkflowSequence::SequenceType::NetworkLogin> {
public:
    using CommunicationStatus = CommunicationManager::CommunicationStatus;
    using CP = CommunicationPackages;

    SequenceError Start() override;
    void UpdateInMainThreadOnly() override;

    // The token the server issued (empty until then): a secret, never to be logged.
    const std::string& GetAuthenticationToken() const { return mReceivedAuthenticationToken; }
    // The saved session's user differs from the one who signed in.
    bool HasUserChanged() const { return mUserHasChanged; }
    // The saved session's language code differs from the signed-in user's.
    bool HasUserLanguageChanged() const { return mUserLanguageHasChanged; }

    // The server client's replies (public for the tests).
    void OnAuthenticationReply(CommunicationStatus status, const std::string& statusDataString,
                               bool displayErrorString, const std::string& errorString,
                               const CP::AuthenticationResponse& response, const UserData& userData);
    void OnConfigurationReply(CommunicationStatus status, const std::string& statusDataString,
                              bool displayErrorString, const std::string& errorString,
                              const CP::ConfigurationResponse& response, const UserData& userData);

private:
    void RequestConfiguration();

    std::string mReceivedAuthenticationToken;
    bool mUserHasChanged = false;
    bool mUserLanguageHasChanged = false;
};

}  // namespace kelv
