#pragma once
// ImageWorkflow: the family of workflows that make sure one picture is in local storage and current
// before the image viewer shows it. NetworkImageWorkflow keeps a stored, current picture and has
// the download queue fetch it otherwise; OfflineImageWorkflow only checks local storage. The main
// screen picks the network one while UserState::WorkingOnline.
//
// Both end with SuccessfulEndOfWorkflow once the picture has an outcome (the network one whatever
// the outcome: the caller reads it with GetWorkflowAssetFinalStates), WorkflowCancelled after
// Cancel, UserNotLoggedIn when the server refused the token; the offline one with
// WorkflowIncomplete when the picture is not stored.

#include "server/DownloadWorkflowRecorder.h"
#include "server/WorkflowSequence.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace kelv {

class ImageWorkflow : public WorkflowSequence {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    enum class StepEnum {
        Start = 0,
        VerifyAssets = 1,
        VerifyingAssets = 2,
        DownloadAssets = 3,
        DownloadingAssets = 4,
        RequestEnd = 5,
        End = 6,
    };

    // The update-status callback's first argument; every call passes None.
    enum class ErrorsEnum {
        None = 0,
        IncompleteDownloadCommunicationError = 1,
        IncompleteDownloadServerDoesNotHave = 2,
        IncompleteDownloadUserCancelled = 3,
        ReviewFinalState = 4,
        Unknown = 5,
    };

    using FinalState = DownloadWorkflowRecorder::FinalState;
    using DownloadStats = DownloadWorkflowRecorder::DownloadStats;

    // The statistics are the download counters as of the last ageing (always zero offline). The
    // message is always empty and the flag always false.
    using FinalStatusCallback = std::function<void(
        FinalStateEnum finalState, const DownloadStats& downloadStats, const std::string& errorMessage,
        bool shouldDisplayErrorMessage, const UserData& userData)>;
    using UpdateStatusCallback = std::function<void(
        ErrorsEnum errorCode, const DownloadStats& downloadStats, const std::string& errorMessage,
        bool shouldDisplayErrorMessage, const UserData& userData)>;

    // ========================================================================================
    // [SECTION] Inputs, outcome, callbacks
    // ========================================================================================
    void SetWorfklowAssetID(std::string_view imageAssetID);
    const std::string& GetWorfklowAssetID() const { return mImageAssetID; }
    // The picture's outcome: None until it has one.
    FinalState GetWorkflowAssetFinalStates() const { return mImageAssetFinalState; }

    // The user data is handed back unchanged.
    void SetFinalStatusCallback(FinalStatusCallback callback, UserData userData = {});
    void SetUpdateStatusCallback(UpdateStatusCallback callback, UserData userData = {});

    StepEnum GetCurrentStep() const { return mCurrentStep; }

    SequenceError Pause() override { return SequenceError::None; }

protected:
    ImageWorkflow() = default;

    // The family's wrappers: nothing without a callback; an exception is logged and swallowed.
    void PerformFinalStatusCallback();
    void PerformUpdateStatusCallback(ErrorsEnum errorCode);
    // Marks the workflow completed and calls the final-status callback with mFinalState.
    void EndOfWorkflow();
    DownloadStats CurrentDownloadStats() const;

    std::string mImageAssetID;
    FinalState mImageAssetFinalState = FinalState::None;
    DownloadWorkflowRecorder mAssetsBeingDownloaded;
    mutable std::recursive_mutex mAssetsBeingDownloadedLock;
    StepEnum mCurrentStep = StepEnum::Start;

private:
    FinalStatusCallback mFinalStatusCallback;
    UserData mFinalStatusCallbackUserData;
    UpdateStatusCallback mUpdateStatusCallback;
    UserData mUpdateStatusCallbackUserData;
};

}  // namespace kelv
