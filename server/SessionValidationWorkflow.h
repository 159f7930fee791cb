#pragma once
// SessionValidationWorkflow: the family that checks a remembered own-account token. Its only member
// is NetworkSessionValidationWorkflow: a users-me request carrying the token explicitly, then the
// configuration. GetFinalStates gives the users-me and the configuration outcomes.
//
// The configuration request is built from the current session: the caller must hold the token in
// the current session and work online for it to be sent (otherwise the run ends NotDetermined).

#include "server/WorkflowSequence.h"

#include <functional>
#include <string>
#include <string_view>

namespace kelv {

class SessionValidationWorkflow : public WorkflowSequence {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    enum class Steps {
        Start = 0,
        RetrieveUserMe = 1,
        RetrievingUserMe = 2,
        RetrieveConfiguration = 3,
        RetrievingConfiguration = 4,
        RequestEnd = 5,
        End = 6,
    };

    enum class ErrorsEnum {
        None = 0,
        SessionValid = 1,
        SessionInvalid = 2,
        UserMeSuccessful = 3,
        CommunicationError = 4,
        InvalidAuthenticationToken = 5,
        IncompleteConfiguration = 6,
        SuccessfullyRetrievedConfiguration = 7,
        UnableToRetrieveConfiguration = 8,
        Unknown = 9,
    };

    // The message is always empty and the flag always false.
    using FinalStatusCallback = std::function<void(FinalStateEnum finalState, const std::string& errorMessage,
                                                   bool shouldDisplayErrorMessage, const UserData& userData)>;
    // Stored; no step calls it.
    using UpdateStatusCallback =
        std::function<void(ErrorsEnum errorCode, const std::string& errorMessage,
                           bool shouldDisplayErrorMessage, const UserData& userData)>;

    // ========================================================================================
    // [SECTION] Inputs, outcomes, callbacks
    // ========================================================================================
    // The token to validate (a secret); an empty one makes Start refuse.
    void SetAuthenticationToken(std::string_view token) { mAuthenticationToken = token; }
    void GetFinalStates(ErrorsEnum& userMeFinalState, ErrorsEnum& configurationFinalState) const;

    // The user data is handed back unchanged.
    void SetWorkflowFinalStatusCallback(FinalStatusCallback callback, UserData userData = {});
    void SetWorkflowUpdateStatusCallback(UpdateStatusCallback callback, UserData userData = {});

    Steps GetCurrentStep() const { return mCurrentStep; }

    // Neither does anything.
    SequenceError Cancel() override { return SequenceError::None; }
    SequenceError Pause() override { return SequenceError::None; }

protected:
    SessionValidationWorkflow() = default;

    // The family's wrappers: nothing without a callback; an exception is logged and swallowed.
    void PerformWorkflowFinalStatusCallback();
    void PerformWorkflowUpdateStatusCallback(ErrorsEnum errorCode);
    // Marks the workflow completed and calls the final-status callback with mFinalState.
    void EndOfWorkflow();

    std::string mAuthenticationToken;
    ErrorsEnum mUserMeFinalState = ErrorsEnum::None;
    ErrorsEnum mConfigurationFinalState = ErrorsEnum::None;
    Steps mCurrentStep = Steps::Start;

private:
    FinalStatusCallback mWorkflowFinalStatusCallback;
    UserData mWorkflowFinalStatusCallbackUserData;
    UpdateStatusCallback mWorkflowUpdateStatusCallback;
    UserData mWorkflowUpdateStatusCallbackUserData;
};

}  // namespace kelv
