#pragma once
// NetworkImageWorkflow: keeps a stored picture that is current, and otherwise has the download queue
// fetch it (type NetworkDisplayImage). Steps: VerifyAssets asks (or keeps), VerifyingAssets and
// DownloadAssets pass one frame each, DownloadingAssets ages the bookkeeping, reviews and reports
// progress every frame until the picture has an outcome, RequestEnd, End. Each step is also sent
// to the debug callback.
//
// Cancel (and DestroyWorkflow, which calls it) marks every request of this workflow Cancelled and
// cancels the whole download queue, other workflows' requests included.

#include "server/DownloadManager.h"
#include "server/ImageWorkflow.h"

namespace kelv {

class NetworkImageWorkflow : public WorkflowOfType<NetworkImageWorkflow, ImageWorkflow,
                                                   WorkflowSequence::SequenceType::NetworkDisplayImage> {
public:
    using DownloadStatus = DownloadManager::DownloadStatus;

    // IncompleteConfiguration (and no step) for a blank picture identifier.
    SequenceError Start() override;
    SequenceError Cancel() override;
    void UpdateInMainThreadOnly() override;

    // The download queue's reply for the picture (public for the tests).
    void OnImageDownloaded(DownloadStatus status, const CommunicationPackages::AssetPackage& assetPackage,
                           const UserData& userData);

private:
    void RequestImage();
    void ReviewDownloads();
    void RequestEndOfWorkflow();
    void CancelAllDownloads();
};

}  // namespace kelv
