/*
 * Stores the identifiers of a technique run, gives back the outcome of its three assets and
 * reports progress and end with download counts. The deriving workflow works through the steps,
 * updates the recorder under mAssetsBeingDownloadedLock and sets mFinalState before it calls
 * EndOfWorkflow. Both reports fetch their counts through CurrentDownloadStats.
 */
#include "server/TechniqueWorkflow.h"

#include "server/WorkflowSupport.h"

namespace kelv {

void TechniqueWorkflow::SetWorfklowAssetsIDs(std::string_view techniqueAssetID,
                                             std::string_view techniqueAudioAssetID,
                                             std::string_view sportConfigurationoAssetID) {
    // The configuration comes last here, while PlaybookWorkflow takes it second; since the
    // parameters share one type, a mix-up compiles. What is kept is the result of BlankToEmpty, so
    // the getter may return a different text from the one passed in.
    mTechniqueAssetID = WorkflowSupport::BlankToEmpty(techniqueAssetID);
    mTechniqueAudioAssetID = WorkflowSupport::BlankToEmpty(techniqueAudioAssetID);
    mSportConfigurationAssetID = WorkflowSupport::BlankToEmpty(sportConfigurationoAssetID);
}

void TechniqueWorkflow::GetWorfklowAssetsIDs(std::string& techniqueAssetID,
                                             std::string& techniqueAudioAssetID,
                                             std::string& sportConfigurationAssetID) const {
    techniqueAssetID = mTechniqueAssetID;
    techniqueAudioAssetID = mTechniqueAudioAssetID;
    sportConfigurationAssetID = mSportConfigurationAssetID;
}

void TechniqueWorkflow::GetWorkflowAssetFinalStates(FinalState& techniqueAssetFinalState,
                                                    FinalState& techniqueAudioAssetFinalState,
                                                    FinalState& sportConfigurationFinalState) const {
    // No lock is taken for these three; mAssetsBeingDownloadedLock is used in this code for the
    // recorder alone.
    techniqueAssetFinalState = mTechniqueAssetFinalState;
    techniqueAudioAssetFinalState = mTechniqueAudioAssetFinalState;
    sportConfigurationFinalState = mSportConfigurationFinalState;
}

void TechniqueWorkflow::SetFinalStatusCallback(FinalStatusCallback callback, UserData userData) {
    mFinalStatusCallback = std::move(callback);
    mFinalStatusCallbackUserData = std::move(userData);
}

void TechniqueWorkflow::SetUpdateStatusCallback(UpdateStatusCallback callback, UserData userData) {
    mUpdateStatusCallback = std::move(callback);
    mUpdateStatusCallbackUserData = std::move(userData);
}

TechniqueWorkflow::DownloadStats TechniqueWorkflow::CurrentDownloadStats() const {
    // The returned copy is built before the guard is destroyed, so the counters are read entirely
    // under the lock. The mutex is mutable to allow this in a const method.
    std::lock_guard lock(mAssetsBeingDownloadedLock);
    return mAssetsBeingDownloaded.GetDownloadStats();
}

void TechniqueWorkflow::PerformFinalStatusCallback() {
    // A local copy, taken with this method's lock already released, so the callback does not run
    // inside that lock scope.
    const DownloadStats stats = CurrentDownloadStats();
    InvokeCallback("TechniqueWorkflow.PerformFinalStatusCallback", mFinalStatusCallback, mFinalState, stats,
                   std::string(), false, mFinalStatusCallbackUserData);
}

void TechniqueWorkflow::PerformUpdateStatusCallback(ErrorsEnum errorCode) {
    const DownloadStats stats = CurrentDownloadStats();
    InvokeCallback("TechniqueWorkflow.PerformUpdateStatusCallback", mUpdateStatusCallback, errorCode, stats,
                   std::string(), false, mUpdateStatusCallbackUserData);
}

void TechniqueWorkflow::EndOfWorkflow() {
    // Completion precedes the report, and the counts are read after it, so they include what was
    // recorded up to this point.
    WorkflowCompleted();
    PerformFinalStatusCallback();
}

}  // namespace kelv
