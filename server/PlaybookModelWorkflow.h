#pragma once
// PlaybookModelWorkflow: the family of workflows that make sure every 3D model a playbook names (by
// model file base name) is registered in the stored-asset registry and available. Model files are
// not downloaded in this system: a model the registry lacks is looked up on the server by name and
// its description tied to the built-in model of the same file base name.
// NetworkPlaybookModelWorkflow searches the server; OfflinePlaybookModelWorkflow only looks in the
// registry. The playbook scene runs it after the playbook workflow and decides from the two
// statistics whether to ask the user about missing models.
//
// Both end with SuccessfulEndOfWorkflow once every search and download has an outcome, missing
// models included; WorkflowCancelled after Cancel; UserNotLoggedIn when the server refused the
// token.

#include "server/DownloadWorkflowRecorder.h"
#include "server/WorkflowSequence.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace kelv {

class PlaybookModelWorkflow : public WorkflowSequence {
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
        SuccessfulEndOfWorkflow = 1,
        IncompleteDownloadCommunicationError = 2,
        IncompleteDownloadAssetNotAvailable = 3,
        IncompleteDownloadUserCancelled = 4,
        Unknown = 5,
    };

    using FinalState = DownloadWorkflowRecorder::FinalState;
    using DownloadStats = DownloadWorkflowRecorder::DownloadStats;

    // The search statistics count one entry per name searched (attribute: the name), the download
    // statistics one per model found (attribute: its asset identifier), as of each recorder's last
    // ageing. The message is always empty and the flag always false.
    using FinalStatusCallback = std::function<void(
        FinalStateEnum finalState, const DownloadStats& searchStats, const DownloadStats& downloadStats,
        const std::string& errorMessage, bool shouldDisplayErrorMessage, const UserData& userData)>;
    using UpdateStatusCallback = std::function<void(
        ErrorsEnum errorCode, const DownloadStats& searchStats, const DownloadStats& downloadStats,
        const std::string& errorMessage, bool shouldDisplayErrorMessage, const UserData& userData)>;

    // ========================================================================================
    // [SECTION] Inputs and callbacks
    // ========================================================================================
    // A private copy of the list, in the playbook's order (no list gives an empty one).
    void SetModelFileBaseNameList(const std::vector<std::string>* assetFileNameList);
    const std::vector<std::string>& GetModelFileBaseNameList() const { return mModelFileBaseNameList; }

    // The user data is handed back unchanged.
    void SetFinalStatusCallback(FinalStatusCallback callback, UserData userData = {});
    void SetUpdateStatusCallback(UpdateStatusCallback callback, UserData userData = {});

    StepsEnum GetCurrentStep() const { return mCurrentStep; }

    SequenceError Pause() override { return SequenceError::None; }

protected:
    PlaybookModelWorkflow() = default;

    // The family's wrappers: nothing without a callback; an exception is logged and swallowed.
    void PerformFinalStatusCallback();
    void PerformUpdateStatusCallback(ErrorsEnum errorCode);
    // Marks the workflow completed and calls the final-status callback with mFinalState.
    void EndOfWorkflow();
    void CurrentStats(DownloadStats& searchStats, DownloadStats& downloadStats) const;

    std::vector<std::string> mModelFileBaseNameList;
    DownloadWorkflowRecorder mAssetsSearches;
    mutable std::recursive_mutex mAssetsSearchesLock;
    DownloadWorkflowRecorder mAssetsBeingDownloaded;
    mutable std::recursive_mutex mAssetsBeingDownloadedLock;
    bool mAssetSearchesInProcess = false;
    bool mAssetDownloadsInProcess = false;
    StepsEnum mCurrentStep = StepsEnum::Start;

private:
    FinalStatusCallback mFinalStatusCallback;
    UserData mFinalStatusCallbackUserData;
    UpdateStatusCallback mUpdateStatusCallback;
    UserData mUpdateStatusCallbackUserData;
};

}  // namespace kelv
