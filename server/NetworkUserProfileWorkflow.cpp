/*
 * Refreshes the current session from the server in three rounds: the user's profile, the teams it
 * names, then the practice plans those teams refer to. The update method sends a round and then
 * waits, either for a reply that moves the step itself (profile) or by counting unanswered entries
 * in a recorder (teams and plans). Teams and plans whose request fails are taken from the saved
 * session where it has them, and plans that are not outdated are reused from there without a
 * request. Team logos are queued on the side, and the end does not wait for them.
 */
#include "server/NetworkUserProfileWorkflow.h"

#include "core/StorageManager.h"
#include "core/StoredAsset.h"
#include "core/VString.h"
#include "core/VVersion.h"
#include "server/UserState.h"
#include "server/WorkflowSupport.h"

namespace kelv {

namespace {

using FinalState = DownloadWorkflowRecorder::FinalState;
using ListStatus = DownloadManager::ListStatus;
using RequestState = DownloadWorkflowRecorder::RequestState;

// Ages the entries and answers how many still wait for their reply.
int AgeAndCountWaiting(DownloadWorkflowRecorder& recorder, std::recursive_mutex& lock, float deltaTime) {
    // One lock spans ageing and counting, so no reply can change an entry in between, and an
    // outcome set by Update already counts. Entries with any outcome, failures included, are not
    // waited for.
    std::lock_guard guard(lock);
    recorder.Update(deltaTime);
    int waiting = 0;
    for (const auto& entry : recorder.Downloads()) {
        if (entry->mFinalState == FinalState::None) ++waiting;
    }
    return waiting;
}

void SetFirstOutcome(DownloadWorkflowRecorder& recorder, std::recursive_mutex& lock,
                     const std::string& attribute, FinalState outcome) {
    std::lock_guard guard(lock);
    recorder.SetFirstAttributeFinalState(attribute, outcome);
}

void AddEntry(DownloadWorkflowRecorder& recorder, std::recursive_mutex& lock, const std::string& attribute) {
    std::lock_guard guard(lock);
    recorder.Add(std::make_shared<RequestState>(attribute, 0));
}

UserState::SessionPtr CurrentSession() {
    // Fetched anew by each step, so that a step works on the session as it is then. The result is
    // null without a user state, and callers must check for it.
    UserState* user = UserState::Instance();
    return user ? user->GetCurrentSession() : nullptr;
}

UserState::SessionPtr SavedSession() {
    UserState* user = UserState::Instance();
    return user ? user->GetSavedSession() : nullptr;
}

// A description of a team's sport or sport configuration, for the registry.
void DescribeTeamAsset(StorageManager& storage, const std::string& id, const std::string& fileName,
                       const std::string& name, const std::string& format, const std::string& location,
                       const std::string& version) {
    // An asset the registry already has is left as it is. Otherwise only a description is built
    // and registered; no file is requested here.
    if (VString::IsBlank(id) || storage.HasStoredAsset(id)) return;
    StoredAsset description;
    description.SetAssetID(id);
    description.SetAssetFileName(fileName);
    description.SetAssetName(name);
    description.SetFileFormat(StoredAsset::GetFileFormatEnumFromInternetAPIString(format));
    description.SetServerLocation(location);
    description.SetServerVersion(version);
    description.GenerateLocalFileName();
    storage.RegisterAsset(&description, StorageManager::UpdateScopeEnum::CreateIfDoesNotExist);
}

}  // namespace

// Nothing is checked here: a missing session or communication manager shows up in the first
// update, which ends the run with a communication error.
WorkflowSequence::SequenceError NetworkUserProfileWorkflow::Start() {
    WorkflowStarted();
    mCurrentStep = StepsEnum::RetrieveUserProfile;
    return SequenceError::None;
}

void NetworkUserProfileWorkflow::UpdateInMainThreadOnly() {
    if (IsWorkflowCompleted()) return;
    switch (mCurrentStep) {
        case StepsEnum::RetrieveUserProfile:
            // In each sending step the waiting step is set before the call, because the method
            // called may choose another one. RetrieveUserProfile, for example, sets RequestEnd
            // when it cannot send; assigning RetrievingUserProfile afterwards would undo that and
            // leave the run waiting for a reply that never comes.
            mCurrentStep = StepsEnum::RetrievingUserProfile;
            RetrieveUserProfile();
            break;
        case StepsEnum::RetrieveUserTeams:
            mCurrentStep = StepsEnum::RetrievingUserTeams;
            RetrieveUserTeams();
            break;
        case StepsEnum::RetrievingUserTeams:
            ReviewTeamRequests();
            break;
        case StepsEnum::ReviewPracticePlans:
            mCurrentStep = StepsEnum::RetrievePracticePlans;
            ReviewPracticePlans();
            break;
        case StepsEnum::RetrievePracticePlans:
            mCurrentStep = StepsEnum::RetrievingPracticePlans;
            RetrievePracticePlans();
            break;
        case StepsEnum::RetrievingPracticePlans:
            ReviewPracticePlanRequests();
            break;
        case StepsEnum::RequestEnd:
            mCurrentStep = StepsEnum::End;
            break;
        case StepsEnum::End:
            EndOfWorkflow();
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Ends

void NetworkUserProfileWorkflow::EndWithCommunicationError() {
    // Not a success: the caller would otherwise copy a session without profile or teams over the
    // saved one and lose what the user had offline.
    mFinalState = FinalStateEnum::CommunicationErrorInWorkflow;
    mErrorCode = ErrorsEnum::GeneralCommunicationError;
    mCurrentStep = StepsEnum::RequestEnd;
}

void NetworkUserProfileWorkflow::EndNotLoggedIn() {
    CancelAllDownloads();
    mFinalState = FinalStateEnum::UserNotLoggedIn;
    mErrorCode = ErrorsEnum::NotLoggedIn;
    mCurrentStep = StepsEnum::RequestEnd;
}

void NetworkUserProfileWorkflow::CancelAllDownloads() {
    const auto cancel = [](DownloadWorkflowRecorder& recorder, std::recursive_mutex& lock) {
        // The mutex is recursive, so a reply handled on this thread while the queue is being
        // cancelled can lock it again. Only waiting entries become Cancelled: with Successful,
        // None and UnknownError in a recorder, only the second changes.
        std::lock_guard guard(lock);
        WorkflowSupport::CancelDownloadQueue();
        for (const auto& entry : recorder.Downloads()) {
            if (entry->mFinalState == FinalState::None) entry->SetFinalState(FinalState::Cancelled);
        }
    };
    cancel(mTeamProfilesBeingDownloaded, mTeamProfilesBeingDownloadedLock);
    cancel(mPracticePlansBeingDownloaded, mPracticePlansBeingDownloadedLock);
    cancel(mAssetsBeingDownloaded, mAssetsBeingDownloadedLock);
}

// ---------------------------------------------------------------------------------------------
// The profile

void NetworkUserProfileWorkflow::RetrieveUserProfile() {
    CommunicationManager* comms = CommunicationManager::Instance();
    const UserState::SessionPtr current = CurrentSession();
    if (!comms || !current ||
        !comms->SendUserProfileRequestUsingUserState(
            current->GetUserID(), BindWeak(&NetworkUserProfileWorkflow::OnUserProfileReply))) {
        EndWithCommunicationError();
    }
}

void NetworkUserProfileWorkflow::OnUserProfileReply(CommunicationStatus status, const std::string&, bool,
                                                    const std::string&,
                                                    const CP::UserProfileResponse& response,
                                                    const UserData&) {
    WorkflowSupport::LogProcessedCommunication(response);
    // Tested before the general failure below, which would otherwise report it as
    // CommunicationErrorInWorkflow and leave the downloads running.
    if (status == CommunicationStatus::NotLoggedIn) {
        EndNotLoggedIn();
        return;
    }
    const UserState::SessionPtr current = CurrentSession();
    if (status != CommunicationStatus::Success || !current) {
        EndWithCommunicationError();
        return;
    }
    current->SetUserProfile(&response.mResponse);
    // A user without teams is a valid result: the run succeeds, and the error code tells the
    // caller that there was nothing more to fetch. The current team is cleared so that it does not
    // name a team the profile lacks.
    if (current->GatherTeamProfileIDsFromUserProfile().empty()) {
        current->SetCurrentTeamID("");
        mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
        mErrorCode = ErrorsEnum::NoTeamsAvailableInData;
        mCurrentStep = StepsEnum::RequestEnd;
        return;
    }
    mCurrentStep = StepsEnum::RetrieveUserTeams;
}

// ---------------------------------------------------------------------------------------------
// Teams

void NetworkUserProfileWorkflow::RetrieveUserTeams() {
    // The list is read again from the session, which may be gone by this update; no session gives
    // an empty list and the same end as a profile without teams.
    const UserState::SessionPtr current = CurrentSession();
    const std::vector<std::string> teamIDs =
        current ? current->GatherTeamProfileIDsFromUserProfile() : std::vector<std::string>();
    if (teamIDs.empty()) {
        mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
        mErrorCode = ErrorsEnum::NoTeamsAvailableInData;
        mCurrentStep = StepsEnum::RequestEnd;
        return;
    }
    CommunicationManager* comms = CommunicationManager::Instance();
    int accepted = 0;
    for (const std::string& teamID : teamIDs) {
        // The identifier is passed twice: once to make the request, and once as user data, so that
        // a failed reply can still be matched to its entry.
        if (!comms || !comms->SendTeamProfileRequestUsingUserState(
                          teamID, BindWeak(&NetworkUserProfileWorkflow::OnTeamProfileReply), teamID)) {
            // A refused request gets no entry, since no reply would settle it. With three teams
            // and one refusal, two entries are waited for.
            continue;
        }
        AddEntry(mTeamProfilesBeingDownloaded, mTeamProfilesBeingDownloadedLock, teamID);
        ++accepted;
    }
    // Without this, an empty recorder would count as nothing waiting and the run would go on to
    // the plans.
    if (accepted == 0) EndWithCommunicationError();
}

void NetworkUserProfileWorkflow::OnTeamProfileReply(CommunicationStatus status, const std::string&, bool,
                                                    const std::string&,
                                                    const CP::TeamProfileResponse& response,
                                                    const UserData& userData) {
    WorkflowSupport::LogProcessedCommunication(response);
    const std::optional<std::string> teamID = WorkflowSupport::IdentifierOf(userData);
    const UserState::SessionPtr current = CurrentSession();
    // A failed team does not end the run unless the user is not logged in. Its entry gets an
    // outcome so that the count of waiting entries can reach zero.
    if (status != CommunicationStatus::Success || !current) {
        if (status == CommunicationStatus::NotLoggedIn) EndNotLoggedIn();
        if (!teamID) return;
        SetFirstOutcome(mTeamProfilesBeingDownloaded, mTeamProfilesBeingDownloadedLock, *teamID,
                        FinalState::UnknownError);
        // The team stays as the saved session has it, with the plans it references.
        const UserState::SessionPtr saved = SavedSession();
        // Only a gap is filled: a team the current session already holds is not replaced by the
        // saved one.
        if (current && saved && !current->GetTeam(*teamID)) {
            if (const auto* savedTeam = saved->GetTeam(*teamID)) current->AddTeam(savedTeam, false);
        }
        return;
    }
    current->AddTeam(&response.mResponse, true);
    if (teamID) {
        SetFirstOutcome(mTeamProfilesBeingDownloaded, mTeamProfilesBeingDownloadedLock, *teamID,
                        FinalState::Successful);
    }
    // Only a successful reply leads here; a team taken from the saved session requests no logo and
    // describes no assets.
    RecordTeamAssets(response.mResponse);
}

void NetworkUserProfileWorkflow::RecordTeamAssets(const CP::TeamProfilePackage& team) {
    if (!VString::IsBlank(team.mLogoImageAssetID) && !VString::IsBlank(team.mLogoImageAssetServerLocation)) {
        const std::optional<StoredAsset> stored = WorkflowSupport::FindStoredAsset(team.mLogoImageAssetID);
        // The order protects the reads: an entry is examined only when one was found. An available
        // logo stored at version 2 whose registry entry knows server version 3 is fetched; at 3
        // and 3 it is not.
        const bool outdated =
            !stored || !stored->GetAvailable() ||
            VVersion::IsAssetVersionGreaterThan(stored->GetServerVersion(), stored->GetVersion());
        DownloadManager* downloads = DownloadManager::Instance();
        if (outdated && downloads) {
            int32_t downloadID = 0;
            const ListStatus listed = downloads->AddDownloadRequestUsingAssetURL(
                team.mLogoImageAssetID, "", team.mLogoImageAssetFileName, team.mLogoImageAssetFormat,
                team.mLogoImageAssetName, team.mLogoImageAssetServerLocation, team.mLogoImageAssetVersion,
                LogoHandler(), {}, downloadID);
            // The entry serves cancelling and bookkeeping; no review step counts this recorder, so
            // a slow logo does not delay the end of the run.
            if (listed == ListStatus::Success) {
                std::lock_guard lock(mAssetsBeingDownloadedLock);
                mAssetsBeingDownloaded.Add(
                    std::make_shared<RequestState>(team.mLogoImageAssetID, downloadID));
            }
        }
    }
    if (StorageManager* storage = StorageManager::Instance()) {
        DescribeTeamAsset(*storage, team.mSportAssetID, team.mSportAssetFileName, team.mSportAssetName,
                          team.mSportAssetFormat, team.mSportAssetServerLocation, team.mSportAssetVersion);
        DescribeTeamAsset(*storage, team.mSportConfigurationAssetID, team.mSportConfigurationAssetFileName,
                          team.mSportConfigurationAssetName, team.mSportConfigurationAssetFormat,
                          team.mSportConfigurationAssetServerLocation, team.mSportConfigurationAssetVersion);
    }
}

void NetworkUserProfileWorkflow::ReviewTeamRequests() {
    // Both recorders are aged and their counts added, so the plans are reviewed only when neither
    // holds a waiting entry. Two teams answered and one open give 1, and the step stays.
    const int waiting =
        AgeAndCountWaiting(mTeamProfilesBeingDownloaded, mTeamProfilesBeingDownloadedLock, mDeltaTime) +
        AgeAndCountWaiting(mPracticePlansBeingDownloaded, mPracticePlansBeingDownloadedLock, mDeltaTime);
    if (waiting == 0) mCurrentStep = StepsEnum::ReviewPracticePlans;
}

// ---------------------------------------------------------------------------------------------
// Practice plans

void NetworkUserProfileWorkflow::ReviewPracticePlans() {
    const UserState::SessionPtr current = CurrentSession();
    const UserState::SessionPtr saved = SavedSession();
    const std::vector<CP::TeamPracticePlanProfilePackage> references =
        current ? current->GatherPracticePlanProfilesFromTeamProfiles()
                : std::vector<CP::TeamPracticePlanProfilePackage>();
    // No references is a successful end with its own error code. Past this check current cannot be
    // null, since without a session the list is empty; the loop over the references relies on
    // that.
    if (references.empty()) {
        mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
        mErrorCode = ErrorsEnum::NoPracticePlansAvailable;
        mCurrentStep = StepsEnum::RequestEnd;
        return;
    }
    mPraticePlansIDsToRetrieve.clear();
    if (!saved || saved->GetPracticePlans().empty()) {
        for (const auto& reference : references)
            mPraticePlansIDsToRetrieve.push_back(reference.mPracticePlanID);
        return;
    }
    for (const auto& reference : references) {
        const auto* savedPlan = saved->GetPracticePlan(reference.mPracticePlanID);
        // A plan is requested when it is not saved, when mForceDownloadOfAllPracticePlans is set,
        // or when the referenced version is greater. Reference 5 against saved 4 is requested; 4
        // against 4 is added from the saved session at once.
        if (!savedPlan || mForceDownloadOfAllPracticePlans ||
            VVersion::IsAssetVersionGreaterThan(reference.mPracticePlanVersion, savedPlan->mVersion)) {
            mPraticePlansIDsToRetrieve.push_back(reference.mPracticePlanID);
        } else {
            current->AddPracticePlan(savedPlan, true);
        }
    }
}

void NetworkUserProfileWorkflow::RetrievePracticePlans() {
    CommunicationManager* comms = CommunicationManager::Instance();
    if (!comms) return;
    // An empty list sends nothing, and the next update finds no waiting entry and finishes. A
    // refused plan likewise gets no entry, so the review does not wait for it.
    for (const std::string& planID : mPraticePlansIDsToRetrieve) {
        if (!comms->SendPracticePlanRequestUsingUserState(
                planID, BindWeak(&NetworkUserProfileWorkflow::OnPracticePlanReply), planID)) {
            continue;
        }
        AddEntry(mPracticePlansBeingDownloaded, mPracticePlansBeingDownloadedLock, planID);
    }
}

void NetworkUserProfileWorkflow::OnPracticePlanReply(CommunicationStatus status, const std::string&, bool,
                                                     const std::string&,
                                                     const CP::PracticePlanProfileResponse& response,
                                                     const UserData& userData) {
    WorkflowSupport::LogProcessedCommunication(response);
    const std::optional<std::string> planID = WorkflowSupport::IdentifierOf(userData);
    const UserState::SessionPtr current = CurrentSession();
    if (status != CommunicationStatus::Success || !current) {
        if (status == CommunicationStatus::NotLoggedIn) EndNotLoggedIn();
        // Without the identifier neither the entry nor the saved plan can be looked up.
        if (!planID) return;
        SetFirstOutcome(mPracticePlansBeingDownloaded, mPracticePlansBeingDownloadedLock, *planID,
                        FinalState::UnknownError);
        // A plan the session does not hold yet is taken as the saved session has it.
        const UserState::SessionPtr saved = SavedSession();
        if (current && saved && !current->GetPracticePlan(*planID)) {
            if (const auto* savedPlan = saved->GetPracticePlan(*planID))
                current->AddPracticePlan(savedPlan, false);
        }
        return;
    }
    current->AddPracticePlan(&response.mResponse, true);
    if (planID) {
        SetFirstOutcome(mPracticePlansBeingDownloaded, mPracticePlansBeingDownloadedLock, *planID,
                        FinalState::Successful);
    }
}

void NetworkUserProfileWorkflow::ReviewPracticePlanRequests() {
    if (AgeAndCountWaiting(mPracticePlansBeingDownloaded, mPracticePlansBeingDownloadedLock, mDeltaTime) > 0)
        return;
    if (const UserState::SessionPtr current = CurrentSession()) {
        // The order matters: teams no longer in the profile go first, so that plans only they
        // referred to are dropped next, and assets are recorded for what remains.
        current->RemoveTeamsNotInUserProfile();
        current->RemovePracitcePlansNotInTeamProfiles();
        RecordPracticePlanAssetsInStorageManager(*current);
    }
    // A final state set earlier is kept. Plans that failed are not reported through mErrorCode,
    // which is None once the review gets this far.
    if (mFinalState == FinalStateEnum::NotDetermined) mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
    mErrorCode = ErrorsEnum::None;
    mCurrentStep = StepsEnum::RequestEnd;
}

// ---------------------------------------------------------------------------------------------
// Logos

DownloadManager::DownloadRequestCallback NetworkUserProfileWorkflow::LogoHandler() {
    // Not BindWeak: a logo reply still counts after the workflow was destroyed (a refused token
    // cancels the queue), but never reaches a released workflow.
    std::weak_ptr<WorkflowSequence> weak = weak_from_this();
    return [weak](DownloadStatus status, const CP::AssetPackage& assetPackage, const UserData& userData) {
        const std::shared_ptr<WorkflowSequence> self = weak.lock();
        if (self) {
            // The cast holds because weak came from this very object; self keeps the workflow
            // alive until the handler returns.
            static_cast<NetworkUserProfileWorkflow*>(self.get())
                ->OnLogoDownloaded(status, assetPackage, userData);
        } else if (status == DownloadStatus::NotLoggedIn) {
            WorkflowSupport::CancelDownloadQueue();
        }
    };
}

void NetworkUserProfileWorkflow::OnLogoDownloaded(DownloadStatus status, const CP::AssetPackage& assetPackage,
                                                  const UserData&) {
    WorkflowSupport::LogProcessedCommunication(assetPackage);
    if (status == DownloadStatus::NotLoggedIn) {
        // A workflow that has ended must keep its final state and step, so only the downloads are
        // cancelled; a running one also ends as not logged in.
        if (IsWorkflowDestroyed() || IsWorkflowCompleted()) {
            CancelAllDownloads();
        } else {
            EndNotLoggedIn();
        }
    }
    const FinalState outcome = status == DownloadStatus::Success     ? FinalState::Successful
                               : status == DownloadStatus::Cancelled ? FinalState::Cancelled
                                                                     : FinalState::UnknownError;
    std::lock_guard lock(mAssetsBeingDownloadedLock);
    mAssetsBeingDownloaded.SetAllAttributesFinalState(assetPackage.mID, outcome);
}

}  // namespace kelv
