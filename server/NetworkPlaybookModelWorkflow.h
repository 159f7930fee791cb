#pragma once
// NetworkPlaybookModelWorkflow: searches the server for every listed model that the registry does
// not hold available (type NetworkPlaybookModel), registers the first result named exactly as
// searched, and ties it to the built-in model of its file base name (model files are never fetched
// while BlockDownloadingOfFBXFiles is on; other results are fetched through the download queue).
// Steps: VerifyAndDownloadAssets searches in one frame; VerifyingAndDownloadingAssets ages both
// recorders, reviews and reports every frame until every search and download has an outcome;
// RequestEnd; End.
//
// Cancel cancels the whole download queue, other workflows' requests included, marks this
// workflow's waiting entries Cancelled, and ends it with WorkflowCancelled.

#include "server/DownloadManager.h"
#include "server/PlaybookModelWorkflow.h"

namespace kelv {

class NetworkPlaybookModelWorkflow
    : public WorkflowOfType<NetworkPlaybookModelWorkflow, PlaybookModelWorkflow,
                            WorkflowSequence::SequenceType::NetworkPlaybookModel> {
public:
    using DownloadStatus = DownloadManager::DownloadStatus;
    using AssetPackage = CommunicationPackages::AssetPackage;
    using AssetSearchPackage = CommunicationPackages::AssetSearchPackage;

    SequenceError Start() override;
    SequenceError Cancel() override;
    void UpdateInMainThreadOnly() override;

    // The download queue's replies (public for the tests); the user data is the recorder
    // identifier (int32_t) of the search or download entry.
    void OnSearchCompleted(DownloadStatus status, const AssetSearchPackage& assetSearchPackage,
                           const UserData& userData);
    void OnModelDownloaded(DownloadStatus status, const AssetPackage& assetPackage, const UserData& userData);

private:
    void SearchModels();
    void Review();
    void CancelAllDownloads();
    void HandleNotLoggedIn(DownloadStatus status);
    // Registers the result's description by what the registry already holds of it.
    void RegisterSearchResult(const AssetPackage& result);
    // The download entry of a result the registry does not hold available.
    void MakeAvailable(const AssetPackage& result);
};

}  // namespace kelv
