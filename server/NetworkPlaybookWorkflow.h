#pragma once
// NetworkPlaybookWorkflow: keeps the sport definition, sport configuration, playbook and narration
// that are stored and current, and has the download queue fetch the others (type
// NetworkDisplayPlaybook). Steps: VerifyAndDownloadAssets asks (or keeps) in one frame;
// VerifyingAndDownloadingAssets ages the bookkeeping, reviews and reports every frame until every
// asset has an outcome; RequestEnd; End.
//
// Cancel marks this workflow's waiting requests Cancelled and cancels the whole download queue,
// other workflows' requests included; it changes neither step nor final state, so the workflow
// then waits until its owner destroys it.

#include "server/DownloadManager.h"
#include "server/PlaybookWorkflow.h"

namespace kelv {

class NetworkPlaybookWorkflow
    : public WorkflowOfType<NetworkPlaybookWorkflow, PlaybookWorkflow,
                            WorkflowSequence::SequenceType::NetworkDisplayPlaybook> {
public:
    using DownloadStatus = DownloadManager::DownloadStatus;
    using AssetPackage = CommunicationPackages::AssetPackage;

    // IncompleteConfiguration (and no step) when the sport, configuration or playbook identifier is
    // blank.
    SequenceError Start() override;
    SequenceError Cancel() override;
    void UpdateInMainThreadOnly() override;

    // The download queue's replies, one per asset (public for the tests).
    void OnSportDownloaded(DownloadStatus status, const AssetPackage& assetPackage, const UserData& userData);
    void OnSportConfigurationDownloaded(DownloadStatus status, const AssetPackage& assetPackage,
                                        const UserData& userData);
    void OnPlaybookDownloaded(DownloadStatus status, const AssetPackage& assetPackage,
                              const UserData& userData);
    void OnPlaybookAudioDownloaded(DownloadStatus status, const AssetPackage& assetPackage,
                                   const UserData& userData);

    // Cancels this workflow's waiting requests and every request of the download queue.
    void CancelAllDownloads();

private:
    using Handler = DownloadManager::DownloadRequestCallback;

    // Kept, else a file request; the outcome, or None while the request is out.
    FinalState RequestFile(const std::string& assetID, Handler handler);
    void ReviewDownloads();
    void HandleReply(DownloadStatus status, const AssetPackage& assetPackage, FinalState& assetFinalState);

    bool mDownloadsCancelled = false;  // by this workflow (Cancel or a NotLoggedIn reply)
};

}  // namespace kelv
