#pragma once
// NetworkTechniqueWorkflow: makes the technique, its narration and its sport configuration available
// (type NetworkDisplayTechnique). Steps: VerifyAssets asks (or keeps), VerifyingAssets and
// DownloadAssets pass one frame each, DownloadingAssets ages the bookkeeping, reviews and reports
// progress every frame until each asset has an outcome, RequestEnd, End. Each step is sent to the
// debug callback, which the technique scene shows.
//
// While BlockDownloadingOfFBXFiles is on the technique file is never fetched: a technique the
// registry knows is tied to the built-in technique of its base name, and one it does not know has
// its description asked for first. Cancel marks every request of this workflow Cancelled and
// cancels the whole download queue, other workflows' requests included.

#include "server/DownloadManager.h"
#include "server/TechniqueWorkflow.h"

namespace kelv {

class NetworkTechniqueWorkflow
    : public WorkflowOfType<NetworkTechniqueWorkflow, TechniqueWorkflow,
                            WorkflowSequence::SequenceType::NetworkDisplayTechnique> {
public:
    using DownloadStatus = DownloadManager::DownloadStatus;
    using AssetPackage = CommunicationPackages::AssetPackage;

    // IncompleteConfiguration (and no step) for a blank technique identifier.
    SequenceError Start() override;
    SequenceError Cancel() override;
    void UpdateInMainThreadOnly() override;

    // The download queue's replies (public for the tests): the technique's description, the
    // technique's file (only while model downloads are allowed), the narration's and the sport
    // configuration's files.
    void OnTechniqueDescribed(DownloadStatus status, const AssetPackage& assetPackage,
                              const UserData& userData);
    void OnTechniqueDownloaded(DownloadStatus status, const AssetPackage& assetPackage,
                               const UserData& userData);
    void OnTechniqueAudioDownloaded(DownloadStatus status, const AssetPackage& assetPackage,
                                    const UserData& userData);
    void OnSportConfigurationDownloaded(DownloadStatus status, const AssetPackage& assetPackage,
                                        const UserData& userData);

private:
    using Handler = DownloadManager::DownloadRequestCallback;

    void RequestAssets();
    void RequestTechnique();
    // Kept, else a file request; the outcome, or None while the request is out.
    FinalState RequestFile(const std::string& assetID, Handler handler);
    // What the registry says of the technique now: available, or tied to a built-in technique.
    FinalState TechniqueOutcomeFromRegistry();
    bool ReviewDownloads();
    void RequestEndOfWorkflow();
    void CancelAllDownloads();
    // NotLoggedIn: cancel everything and end as not signed in; handling goes on.
    void HandleNotLoggedIn(DownloadStatus status);
    void RecordOutcome(const AssetPackage& assetPackage, FinalState outcome, FinalState& assetFinalState);
};

}  // namespace kelv
