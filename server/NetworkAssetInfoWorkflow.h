#pragma once
// NetworkAssetInfoWorkflow: asks the download queue for one asset's description (type
// NetworkAssetInfo). Steps: QueryAssetInfo asks, QueryingAssetInfo waits for the reply, RequestEnd,
// End, each sent to the debug callback. Ends with SuccessfulEndOfWorkflow and the description,
// WorkflowIncomplete when the server gave none, CommunicationErrorInWorkflow when the request could
// not be made, UserNotLoggedIn when the server refused the token, WorkflowCancelled after Cancel
// (the queued request is left to finish).

#include "core/StoredAsset.h"
#include "server/AssetInfoWorkflow.h"
#include "server/DownloadManager.h"

#include <optional>

namespace kelv {

class NetworkAssetInfoWorkflow : public WorkflowOfType<NetworkAssetInfoWorkflow, AssetInfoWorkflow,
                                                       WorkflowSequence::SequenceType::NetworkAssetInfo> {
public:
    using DownloadStatus = DownloadManager::DownloadStatus;

    // AlreadyStarted after the first Start; IncompleteConfiguration for a blank identifier.
    SequenceError Start() override;
    SequenceError Cancel() override;
    void UpdateInMainThreadOnly() override;

    // The description built from the reply, or nothing.
    const std::optional<StoredAsset>& GetAssetInfo() const { return mAssetInfo; }

    // The download queue's reply (public for the tests).
    void OnAssetDescribed(DownloadStatus status, const CommunicationPackages::AssetPackage& assetPackage,
                          const UserData& userData);

private:
    void QueryAssetInfo();

    std::string mInternalAssetID;
    std::optional<StoredAsset> mAssetInfo;
};

}  // namespace kelv
