/*
 * Keeps the name list and callbacks of a model workflow and reports its progress and end with two
 * sets of counts. Deriving classes fill the recorders and set mFinalState. Both reports take one
 * path: CurrentStats copies the counters, then InvokeCallback passes them on with the user data
 * stored beside the callback.
 */
#include "server/PlaybookModelWorkflow.h"

namespace kelv {

void PlaybookModelWorkflow::SetModelFileBaseNameList(const std::vector<std::string>* assetFileNameList) {
    mModelFileBaseNameList = assetFileNameList ? *assetFileNameList : std::vector<std::string>();
}

void PlaybookModelWorkflow::SetFinalStatusCallback(FinalStatusCallback callback, UserData userData) {
    mFinalStatusCallback = std::move(callback);
    mFinalStatusCallbackUserData = std::move(userData);
}

void PlaybookModelWorkflow::SetUpdateStatusCallback(UpdateStatusCallback callback, UserData userData) {
    mUpdateStatusCallback = std::move(callback);
    mUpdateStatusCallbackUserData = std::move(userData);
}

void PlaybookModelWorkflow::CurrentStats(DownloadStats& searchStats, DownloadStats& downloadStats) const {
    {
        // The inner block gives up the search lock before the download lock is taken, so this
        // method never holds both; the two sets of counts may come from slightly different
        // moments.
        std::lock_guard lock(mAssetsSearchesLock);
        searchStats = mAssetsSearches.GetDownloadStats();
    }
    std::lock_guard lock(mAssetsBeingDownloadedLock);
    downloadStats = mAssetsBeingDownloaded.GetDownloadStats();
}

void PlaybookModelWorkflow::PerformFinalStatusCallback() {
    DownloadStats searchStats;
    DownloadStats downloadStats;
    CurrentStats(searchStats, downloadStats);
    InvokeCallback("PlaybookModelWorkflow.PerformFinalStatusCallback", mFinalStatusCallback, mFinalState,
                   searchStats, downloadStats, std::string(), false, mFinalStatusCallbackUserData);
}

void PlaybookModelWorkflow::PerformUpdateStatusCallback(ErrorsEnum errorCode) {
    DownloadStats searchStats;
    DownloadStats downloadStats;
    CurrentStats(searchStats, downloadStats);
    InvokeCallback("PlaybookModelWorkflow.PerformUpdateStatusCallback", mUpdateStatusCallback, errorCode,
                   searchStats, downloadStats, std::string(), false, mUpdateStatusCallbackUserData);
}

void PlaybookModelWorkflow::EndOfWorkflow() {
    // mFinalState must hold the outcome by now, because the callback gets it as it stands.
    WorkflowCompleted();
    PerformFinalStatusCallback();
}

}  // namespace kelv
