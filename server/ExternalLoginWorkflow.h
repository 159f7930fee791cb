#pragma once
// ExternalLoginWorkflow: the family of sign-ins with a token that is already in the current
// session (from a partner's sign-in page, or a remembered token). Its only member is
// NetworkExternalLoginWorkflow, which checks the token with the users-me request and then fetches
// the configuration. GetFinalStates gives the users-me and the configuration outcomes.
//
// Once the token is accepted the run ends with SuccessfulEndOfWorkflow, whatever the
// configuration's outcome; UnableToCompleteWorkflow when it was not; NotDetermined when a request
// could not be sent.

#include "server/WorkflowSequence.h"

#include <functional>
#include <string>
#include <string_view>

namespace kelv {

class ExternalLoginWorkflow : public WorkflowSequence {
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
        UserMeSuccessful = 1,
        CommunicationError = 2,
        InvalidAuthenticationToken = 3,
        IncompleteConfiguration = 4,
        SuccessfullyRetrievedConfiguration = 5,
        UnableToRetrieveConfiguration = 6,
        Unknown = 7,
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
    // The source's name as the saved-session file writes it ("TeamSnap", ...); blank kept as empty.
    void SetAuthenticationSource(std::string_view source);
    // The source and the token the workflow accepted (empty until then; a secret).
    void GetAuthenticationSourceAndToken(std::string& source, std::string& token) const;
    void GetFinalStates(ErrorsEnum& userMeFinalState, ErrorsEnum& configurationFinalState) const;

    // The user data is handed back unchanged.
    void SetWorkflowFinalStatusCallback(FinalStatusCallback callback, UserData userData = {});
    void SetWorkflowUpdateStatusCallback(UpdateStatusCallback callback, UserData userData = {});

    Steps GetCurrentStep() const { return mCurrentStep; }

    // Neither does anything.
    SequenceError Cancel() override { return SequenceError::None; }
    SequenceError Pause() override { return SequenceError::None; }

protected:
    ExternalLoginWorkflow() = default;

    // The family's wrappers: nothing without a callback; an exception is logged and swallowed.
    void PerformWorkflowFinalStatusCallback();
    void PerformWorkflowUpdateStatusCallback(ErrorsEnum errorCode);
    // Marks the workflow completed and calls the final-status callback with mFinalState.
    void EndOfWorkflow();

    std::string mAuthenticationSource;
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
