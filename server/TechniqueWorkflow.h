#pragma once
// TechniqueWorkflow: the family of workflows that make sure a technique, its optional narration audio
// and its optional sport configuration are available before the technique scene shows it.
// NetworkTechniqueWorkflow keeps what is stored and current and has the download queue fetch the
// rest (techniques themselves are never downloaded while BlockDownloadingOfFBXFiles is on: a
// built-in technique of the same base name takes their place); OfflineTechniqueWorkflow only
// checks local storage. The technique scene picks the network one while UserState::WorkingOnline.
//
// Per-asset outcomes: a blank audio or configuration identifier is NotNeeded; the caller reads the
// three with GetWorkflowAssetFinalStates.

#include "server/DownloadWorkflowRecorder.h"
#include "server/WorkflowSequence.h"

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace kelv {

class TechniqueWorkflow : public WorkflowSequence {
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
    // [SECTION] Inputs, outcomes, callbacks
    // ========================================================================================
    void SetWorfklowAssetsIDs(std::string_view techniqueAssetID, std::string_view techniqueAudioAssetID,
                              std::string_view sportConfigurationoAssetID);
    void GetWorfklowAssetsIDs(std::string& techniqueAssetID, std::string& techniqueAudioAssetID,
                              std::string& sportConfigurationAssetID) const;
    // None until an asset has an outcome.
    void GetWorkflowAssetFinalStates(FinalState& techniqueAssetFinalState,
                                     FinalState& techniqueAudioAssetFinalState,
                                     FinalState& sportConfigurationFinalState) const;

    // The user data is handed back unchanged.
    void SetFinalStatusCallback(FinalStatusCallback callback, UserData userData = {});
    void SetUpdateStatusCallback(UpdateStatusCallback callback, UserData userData = {});

    StepEnum GetCurrentStep() const { return mCurrentStep; }

    SequenceError Pause() override { return SequenceError::None; }

protected:
    TechniqueWorkflow() = default;

    // The family's wrappers: nothing without a callback; an exception is logged and swallowed.
    void PerformFinalStatusCallback();
    void PerformUpdateStatusCallback(ErrorsEnum errorCode);
    // Marks the workflow completed and calls the final-status callback with mFinalState.
    void EndOfWorkflow();
    DownloadStats CurrentDownloadStats() const;

    std::string mTechniqueAssetID;
    std::string mTechniqueAudioAssetID;
    std::string mSportConfigurationAssetID;
    FinalState mTechniqueAssetFinalState = FinalState::None;
    FinalState mTechniqueAudioAssetFinalState = FinalState::None;
    FinalState mSportConfigurationFinalState = FinalState::None;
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
