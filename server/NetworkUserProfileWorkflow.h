#pragma once
// NetworkUserProfileWorkflow: fetches the user's profile, teams and practice plans from the server
// into the current session (type NetworkUserProfile). Steps: RetrieveUserProfile; RetrieveUserTeams
// (each team added to the session, its logo downloaded when missing or outdated, its sport and
// sport configuration described in the registry); RetrievingUserTeams waits for every team reply;
// ReviewPracticePlans picks the plans to fetch (missing from the saved session, newer there, or
// all when forced) and copies the others from the saved session; RetrievePracticePlans;
// RetrievingPracticePlans waits for every plan reply, then drops the teams and plans no longer
// referenced and registers the plans' assets; RequestEnd; End. Logo downloads are not waited for.
//
// Outcomes: SuccessfulEndOfWorkflow with ErrorCode None, NoTeamsAvailableInData or
// NoPracticePlansAvailable; CommunicationErrorInWorkflow with GeneralCommunicationError when the
// profile (or every team) could not be had, so that a caller keeps the saved session as it was;
// UserNotLoggedIn with NotLoggedIn when the server refused the token. A team or plan whose request
// fails keeps the saved session's copy, so that a passing failure loses nothing.

#include "server/CommunicationManager.h"
#include "server/DownloadManager.h"
#include "server/DownloadWorkflowRecorder.h"
#include "server/UserProfileWorkflow.h"

#include <mutex>
#include <string>
#include <vector>

namespace kelv {

class NetworkUserProfileWorkflow : public WorkflowOfType<NetworkUserProfileWorkflow, UserProfileWorkflow,
                                                         WorkflowSequence::SequenceType::NetworkUserProfile> {
public:
    using CommunicationStatus = CommunicationManager::CommunicationStatus;
    using DownloadStatus = DownloadManager::DownloadStatus;
    using CP = CommunicationPackages;
    using FinalState = DownloadWorkflowRecorder::FinalState;

    SequenceError Start() override;
    void UpdateInMainThreadOnly() override;

    // Fetch every referenced practice plan even when the saved session holds it at the same
    // version (the main screen sets it when the language changed).
    bool ForceDownloadOfAllPracticePlans() const { return mForceDownloadOfAllPracticePlans; }
    void SetForceDownloadOfAllPracticePlans(bool force) { mForceDownloadOfAllPracticePlans = force; }

    const std::vector<std::string>& GetPracticePlanIDsToRetrieve() const {
        return mPraticePlansIDsToRetrieve;
    }

    // The server client's and the download queue's replies (public for the tests). The team and
    // plan requests carry their identifier (std::string) as user data.
    void OnUserProfileReply(CommunicationStatus status, const std::string& statusDataString,
                            bool displayErrorString, const std::string& errorString,
                            const CP::UserProfileResponse& response, const UserData& userData);
    void OnTeamProfileReply(CommunicationStatus status, const std::string& statusDataString,
                            bool displayErrorString, const std::string& errorString,
                            const CP::TeamProfileResponse& response, const UserData& userData);
    void OnPracticePlanReply(CommunicationStatus status, const std::string& statusDataString,
                             bool displayErrorString, const std::string& errorString,
                             const CP::PracticePlanProfileResponse& response, const UserData& userData);
    // Also runs after the workflow ended or was destroyed: it then only updates the logo entries
    // and, for NotLoggedIn, cancels the download queue.
    void OnLogoDownloaded(DownloadStatus status, const CP::AssetPackage& assetPackage,
                          const UserData& userData);

private:
    void RetrieveUserProfile();
    void RetrieveUserTeams();
    void ReviewTeamRequests();
    void ReviewPracticePlans();
    void RetrievePracticePlans();
    void ReviewPracticePlanRequests();
    void RecordTeamAssets(const CP::TeamProfilePackage& team);
    DownloadManager::DownloadRequestCallback LogoHandler();
    void EndWithCommunicationError();
    void EndNotLoggedIn();
    void CancelAllDownloads();

    DownloadWorkflowRecorder mTeamProfilesBeingDownloaded;
    std::recursive_mutex mTeamProfilesBeingDownloadedLock;
    DownloadWorkflowRecorder mPracticePlansBeingDownloaded;
    std::recursive_mutex mPracticePlansBeingDownloadedLock;
    DownloadWorkflowRecorder mAssetsBeingDownloaded;
    std::recursive_mutex mAssetsBeingDownloadedLock;
    std::vector<std::string> mPraticePlansIDsToRetrieve;
    bool mForceDownloadOfAllPracticePlans = false;
};

}  // namespace kelv
