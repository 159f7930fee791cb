#pragma once
// NetworkExternalLoginWorkflow: checks the token in the current session with the users-me request
// (type NetworkExternalLogin), then fetches the configuration. Steps: RetrieveUserMe asks, the
// reply moves on to RetrieveConfiguration (or ends the run), RetrieveConfiguration asks, the reply
// ends the run; RequestEnd, End.
//
// On success the current session's authentication record is the users-me record with the
// session's token; with the preference RememberExternalAuthenticationTokenBetweenSessions the
// token is remembered as the external token; a save of the saved session is flagged.

#include "server/CommunicationManager.h"
#include "server/ExternalLoginWorkflow.h"

namespace kelv {

class NetworkExternalLoginWorkflow
    : public WorkflowOfType<NetworkExternalLoginWorkflow, ExternalLoginWorkflow,
                            WorkflowSequence::SequenceType::NetworkExternalLogin> {
public:
    using CommunicationStatus = CommunicationManager::CommunicationStatus;
    using CP = CommunicationPackages;

    SequenceError Start() override;
    void UpdateInMainThreadOnly() override;

    // The saved session's language code differs from the signed-in user's.
    bool HasUserLanguageChanged() const { return mUserLanguageHasChanged; }

    // The server client's replies (public for the tests).
    void OnUserMeReply(CommunicationStatus status, const std::string& statusDataString,
                       bool displayErrorString, const std::string& errorString,
                       const CP::UserMeResponse& response, const UserData& userData);
    void OnConfigurationReply(CommunicationStatus status, const std::string& statusDataString,
                              bool displayErrorString, const std::string& errorString,
                              const CP::ConfigurationResponse& response, const UserData& userData);

private:
    bool mUserLanguageHasChanged = false;
};

}  // namespace kelv
