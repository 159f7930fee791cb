#pragma once
// PlaybookWorkflow: the family of workflows that make sure the sport definition, the sport
// configuration, the playbook and its optional narration audio are in local storage and current
// before the playbook scene loads them. NetworkPlaybookWorkflow keeps what is stored and current
// and has the download queue fetch the rest; OfflinePlaybookWorkflow only checks local storage. The
// playbook scene picks the network one while UserState::WorkingOnline.
//
// Both end with SuccessfulEndOfWorkflow once every asset has an outcome, whatever the outcomes: a
// missing file shows when the scene loads it (GetWorkflowAssetFinalStates tells which).

#include "server/DownloadWorkflowRecorder.h"
#include "server/WorkflowSequence.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace kelv {

class PlaybookWorkflow : public WorkflowSequence {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    enum class StepsEnum {
        Start = 0,
        VerifyAndDownloadAssets = 1,
        VerifyingAndDownloadingAssets = 2,
        RequestEnd = 3,
        End = 4,
    };

    // The update-status callback's first argument; every call passes None.
    enum class ErrorsEnum {
        None = 0,
        IncompleteDownloadCommunicationError = 1,
        IncompleteDownloadServerDoesNotHave = 2,
        IncompleteDownloadUserCancelled = 3,
        IncompleteAssets = 4,
        Unknown = 5,
    };

    using FinalState = DownloadWorkflowRecorder::FinalState;

    // The message is always empty and the flag always false.
    using FinalStatusCallback = std::function<void(FinalStateEnum finalState, const std::string& errorMessage,
                                                   bool shouldDisplayErrorMessage, const UserData& userData)>;
    using UpdateStatusCallback =
        std::function<void(ErrorsEnum errorCode, const std::string& errorMessage,
                           bool shouldDisplayErrorMessage, const UserData& userData)>;

    // ========================================================================================
    // [SECTION] Inputs, outcomes, callbacks
    // ========================================================================================
    void SetWorkflowAssetsIDs(std::string_view sportAssetID, std::string_view sportConfigurationAssetID,
                              std::string_view playbookAssetID, std::string_view playbookAudioAssetID);
    void GetWorfklowAssetsIDs(std::string& sportAssetID, std::string& sportConfigurationAssetID,
                              std::string& playbookAssetID, std::string& playbookAudioAssetID) const;
    // None until an asset has an outcome.
    void GetWorkflowAssetFinalStates(FinalState& sportAssetFinalState,
                                     FinalState& sportConfigurationAssetFinalState,
                                     FinalState& playbookAssetFinalState,
                                     FinalState& playbookAudioAssetFinalState) const;

    // The user data is handed back unchanged.
    void SetWorkflowFinalStatusCallback(FinalStatusCallback callback, UserData userData = {});
    void SetWorkflowUpdateStatusCallback(UpdateStatusCallback callback, UserData userData = {});

    StepsEnum GetCurrentStep() const { return mCurrentStep; }

    SequenceError Pause() override { return SequenceError::None; }

protected:
    PlaybookWorkflow() = default;

    // The family's wrappers: nothing without a callback; an exception is logged and swallowed.
    void PerformFinalStatusCallback();
    void PerformUpdateStatusCallback(ErrorsEnum errorCode);
    // Marks the workflow completed and calls the final-status callback with mFinalState.
    void EndOfWorkflow();

    std::string mSportAssetID;
    std::string mSportConfigurationAssetID;
    std::string mPlaybookAssetID;
    std::string mPlaybookAudioAssetID;
    FinalState mSportAssetFinalState = FinalState::None;
    FinalState mSportConfigurationAssetFinalState = FinalState::None;
    FinalState mPlaybookAssetFinalState = FinalState::None;
    FinalState mPlaybookAudioAssetFinalState = FinalState::None;
    DownloadWorkflowRecorder mAssetsBeingDownloaded;
    mutable std::recursive_mutex mAssetsBeingDownloadedLock;
    StepsEnum mCurrentStep = StepsEnum::Start;

private:
    FinalStatusCallback mWorkflowFinalStatusCallback;
    UserData mWorkflowFinalStatusCallbackUserData;
    UpdateStatusCallback mWorkflowUpdateStatusCallback;
    UserData mWorkflowUpdateStatusCallbackUserData;
};

}  // namespace kelv
