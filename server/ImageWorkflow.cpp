/*
 * Keeps the picture's identifier and the two callbacks for the image workflows, and reports to
 * those callbacks with the current download counters. Each report first takes a copy of the
 * counters under the recorder's lock, then invokes the callback with that copy. EndOfWorkflow is
 * the closing step and expects mFinalState to be set already.
 */
#include "server/ImageWorkflow.h"

#include "server/WorkflowSupport.h"

namespace kelv {

void ImageWorkflow::SetWorfklowAssetID(std::string_view imageAssetID) {
    mImageAssetID = WorkflowSupport::BlankToEmpty(imageAssetID);
}

void ImageWorkflow::SetFinalStatusCallback(FinalStatusCallback callback, UserData userData) {
    mFinalStatusCallback = std::move(callback);
    mFinalStatusCallbackUserData = std::move(userData);
}

void ImageWorkflow::SetUpdateStatusCallback(UpdateStatusCallback callback, UserData userData) {
    mUpdateStatusCallback = std::move(callback);
    mUpdateStatusCallbackUserData = std::move(userData);
}

// The lock covers only the copy, so the callers below do not hold it through this call while a
// callback runs. It is recursive, so a thread already holding it may call this too.
ImageWorkflow::DownloadStats ImageWorkflow::CurrentDownloadStats() const {
    std::lock_guard lock(mAssetsBeingDownloadedLock);
    return mAssetsBeingDownloaded.GetDownloadStats();
}

void ImageWorkflow::PerformFinalStatusCallback() {
    const DownloadStats stats = CurrentDownloadStats();
    InvokeCallback("ImageWorkflow.PerformFinalStatusCallback", mFinalStatusCallback, mFinalState, stats,
                   std::string(), false, mFinalStatusCallbackUserData);
}

void ImageWorkflow::PerformUpdateStatusCallback(ErrorsEnum errorCode) {
    const DownloadStats stats = CurrentDownloadStats();
    InvokeCallback("ImageWorkflow.PerformUpdateStatusCallback", mUpdateStatusCallback, errorCode, stats,
                   std::string(), false, mUpdateStatusCallbackUserData);
}

void ImageWorkflow::EndOfWorkflow() {
    WorkflowCompleted();
    PerformFinalStatusCallback();
}

}  // namespace kelv
