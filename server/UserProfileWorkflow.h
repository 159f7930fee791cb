#pragma once
// UserProfileWorkflow: the family of workflows that bring the current session up to date after a
// sign-in or on request: the user's profile, the user's teams (with their sport and logo assets)
// and the practice plans the teams reference, registering every asset those plans name in the
// stored-asset registry so that the media list and the display workflows find them.
// NetworkUserProfileWorkflow fetches everything from the server; OfflineUserProfileWorkflow works
// from what the session holds. The main screen picks the network one while working online.
//
// ErrorCode tells what the run found (NoTeamsAvailableInData, NoPracticePlansAvailable, ...); the
// caller reads it after the final-status callback.

#include "core/VEnum.h"
#include "server/WorkflowSequence.h"

#include <functional>
#include <string>

namespace kelv {

class UserSession;

class UserProfileWorkflow : public WorkflowSequence {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    // RetrieveTeamConfigurationAssets and RetrievingTeamConfigurationAssets are not used.
    enum class StepsEnum {
        Start = 0,
        RetrieveUserProfile = 1,
        RetrievingUserProfile = 2,
        RetrieveUserTeams = 3,
        RetrievingUserTeams = 4,
        RetrieveTeamConfigurationAssets = 5,
        RetrievingTeamConfigurationAssets = 6,
        ReviewPracticePlans = 7,
        ReviewingPracticePlans = 8,
        RetrievePracticePlans = 9,
        RetrievingPracticePlans = 10,
        VerifyUserProfile = 11,
        VerifyingUserProfile = 12,
        RequestEnd = 13,
        End = 14,
    };

    enum class ErrorsEnum {
        None = 0,
        GeneralCommunicationError = 1,
        NoPracticePlansAvailable = 2,
        NoTeamsAvailableInData = 3,
        SuccessfullyRetrievedUserProfile = 4,
        UnableToRetrieveUserProfile = 5,
        UnableToRetrieveUserSession = 6,
        NotLoggedIn = 7,
        Unknown = 8,
    };

    // The message is always empty and the flag always false.
    using FinalStatusCallback = std::function<void(FinalStateEnum finalState, const std::string& errorMessage,
                                                   bool shouldDisplayErrorMessage, const UserData& userData)>;
    // Stored; no step calls it.
    using UpdateStatusCallback =
        std::function<void(ErrorsEnum errorCode, const std::string& errorMessage,
                           bool shouldDisplayErrorMessage, const UserData& userData)>;

    // ========================================================================================
    // [SECTION] Outcome and callbacks
    // ========================================================================================
    ErrorsEnum ErrorCode() const { return mErrorCode; }
    // A value the enumeration does not define is ignored.
    void SetErrorCode(ErrorsEnum errorCode);

    // The user data is handed back unchanged.
    void SetFinalStatusCallback(FinalStatusCallback callback, UserData userData = {});
    void SetUpdateStatusCallback(UpdateStatusCallback callback, UserData userData = {});

    StepsEnum GetCurrentStep() const { return mCurrentStep; }

    // Neither does anything.
    SequenceError Cancel() override { return SequenceError::None; }
    SequenceError Pause() override { return SequenceError::None; }

    // Registers every asset of the session's practice plans, each followed by its supporting
    // assets, in the stored-asset registry (FillInMissingDataAndUpdateServerData, with a generated
    // local file name); entries with a blank identifier or server location are skipped.
    static void RecordPracticePlanAssetsInStorageManager(const UserSession& session);

protected:
    UserProfileWorkflow() = default;

    // The family's wrappers: nothing without a callback; an exception is logged and swallowed.
    void PerformFinalStatusCallback();
    void PerformUpdateStatusCallback(ErrorsEnum errorCode);
    // Marks the workflow completed and calls the final-status callback with mFinalState.
    void EndOfWorkflow();

    StepsEnum mCurrentStep = StepsEnum::Start;
    ErrorsEnum mErrorCode = ErrorsEnum::None;

private:
    FinalStatusCallback mFinalStatusCallback;
    UserData mFinalStatusCallbackUserData;
    UpdateStatusCallback mUpdateStatusCallback;
    UserData mUpdateStatusCallbackUserData;
};

template <>
struct EnumNames<UserProfileWorkflow::ErrorsEnum> {
    using E = UserProfileWorkflow::ErrorsEnum;
    static constexpr EnumEntry<E> Entries[] = {
        {E::None, "None"},
        {E::GeneralCommunicationError, "GeneralCommunicationError"},
        {E::NoPracticePlansAvailable, "NoPracticePlansAvailable"},
        {E::NoTeamsAvailableInData, "NoTeamsAvailableInData"},
        {E::SuccessfullyRetrievedUserProfile, "SuccessfullyRetrievedUserProfile"},
        {E::UnableToRetrieveUserProfile, "UnableToRetrieveUserProfile"},
        {E::UnableToRetrieveUserSession, "UnableToRetrieveUserSession"},
        {E::NotLoggedIn, "NotLoggedIn"},
        {E::Unknown, "Unknown"},
    };
};

}  // namespace kelv
