#pragma once
// LoginWorkflow: the family of own-account sign-ins. NetworkLoginWorkflow sends the user name and
// password to the server and then fetches the configuration; OfflineLoginWorkflow compares the
// typed credentials with the saved verifiers (or accepts a remembered token) and uses the saved
// configuration. Both fill the current session; the sign-in screen chooses between them and acts
// on the two outcomes GetFinalStates gives: how the user was recognised, and the configuration's.
//
// Once the user is recognised the run ends with SuccessfulEndOfWorkflow, whatever the
// configuration's outcome; UnableToCompleteWorkflow when the user was not recognised; NotDetermined
// when the configuration request could not be sent.

#include "server/WorkflowSequence.h"

#include <functional>
#include <string>
#include <string_view>

namespace kelv {

class LoginWorkflow : public WorkflowSequence {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    enum class LoginModeEnum {
        AuthenticationToken = 0,
        UsernamePassword = 1,
    };

    // No login class uses RetrieveUserMe and RetrievingUserMe.
    enum class Steps {
        Start = 0,
        Authenticate = 1,
        Authenticating = 2,
        RetrieveUserMe = 3,
        RetrievingUserMe = 4,
        RetrieveConfiguration = 5,
        RetrievingConfiguration = 6,
        RequestEnd = 7,
        End = 8,
    };

    enum class ErrorsEnum {
        None = 0,
        LoginSuccessful = 1,
        CommunicationError = 2,
        InvalidAuthenticationToken = 3,
        InvalidLoginCredentials = 4,
        IncompleteConfiguration = 5,
        SuccessfullyRetrievedConfiguration = 6,
        UnableToRetrieveConfiguration = 7,
        Unknown = 8,
    };

    // The message is always empty and the flag always false.
    using FinalStatusCallback = std::function<void(FinalStateEnum finalState, const std::string& errorMessage,
                                                   bool shouldDisplayErrorMessage, const UserData& userData)>;
    // Stored; no step calls it.
    using UpdateStatusCallback =
        std::function<void(ErrorsEnum errorCode, const std::string& errorMessage,
                           bool shouldDisplayErrorMessage, const UserData& userData)>;

    ~LoginWorkflow() override;

    // ========================================================================================
    // [SECTION] Inputs, outcomes, callbacks
    // ========================================================================================
    // Blank values are kept as empty. The password stays until the workflow is released (the
    // sign-in screen reads it back to remember its verifier), then it is overwritten.
    void SetCredentials(std::string_view username, std::string_view password);
    // AuthenticationToken for AuthenticationToken, UsernamePassword for any other value.
    void SetLoginMode(LoginModeEnum mode);
    LoginModeEnum GetLoginMode() const { return mLoginMode; }
    const std::string& GetUsername() const { return mUsername; }
    const std::string& GetPassword() const { return mPassword; }
    void GetFinalStates(ErrorsEnum& authenticationFinalState, ErrorsEnum& configurationFinalState) const;

    // The user data is handed back unchanged.
    void SetWorkflowFinalStatusCallback(FinalStatusCallback callback, UserData userData = {});
    void SetWorkflowUpdateStatusCallback(UpdateStatusCallback callback, UserData userData = {});

    Steps GetCurrentStep() const { return mCurrentStep; }

    // Neither does anything.
    SequenceError Cancel() override { return SequenceError::None; }
    SequenceError Pause() override { return SequenceError::None; }

protected:
    LoginWorkflow() = default;

    // The family's wrappers: nothing without a callback; an exception is logged and swallowed.
    void PerformWorkflowFinalStatusCallback();
    void PerformWorkflowUpdateStatusCallback(ErrorsEnum errorCode);
    // Marks the workflow completed and calls the final-status callback with mFinalState.
    void EndOfWorkflow();

    std::string mUsername;
    std::string mPassword;
    LoginModeEnum mLoginMode = LoginModeEnum::UsernamePassword;
    ErrorsEnum mAuthenticationFinalState = ErrorsEnum::None;
    ErrorsEnum mConfigurationFinalState = ErrorsEnum::None;
    Steps mCurrentStep = Steps::Start;

private:
    FinalStatusCallback mWorkflowFinalStatusCallback;
    UserData mWorkflowFinalStatusCallbackUserData;
    UpdateStatusCallback mWorkflowUpdateStatusCallback;
    UserData mWorkflowUpdateStatusCallbackUserData;
};

}  // namespace kelv
