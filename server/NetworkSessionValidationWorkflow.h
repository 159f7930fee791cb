#pragma once
// NetworkSessionValidationWorkflow: validates a remembered own-account token (type
// NetworkSessionValidataion). Steps: RetrieveUserMe sends the users-me request with the token,
// the reply moves on to RetrieveConfiguration (or ends the run), RetrieveConfiguration asks for
// the current session's configuration, the reply ends the run; RequestEnd, End.

#include "server/CommunicationManager.h"
#include "server/SessionValidationWorkflow.h"

namespace kelv {

class NetworkSessionValidationWorkflow
    : public WorkflowOfType<NetworkSessionValidationWorkflow, SessionValidationWorkflow,
                            WorkflowSequence::SequenceType::NetworkSessionValidataion> {
public:
    using CommunicationStatus = CommunicationManager::CommunicationStatus;
    using CP = CommunicationPackages;

    // An empty token: IncompleteConfiguration, and the run still ends (WorkflowIncomplete) with its
    // final-status callback.
    SequenceError Start() override;
    void UpdateInMainThreadOnly() override;

    // The saved session's language code differs from the validated user's.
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
