/*
 * Brings up to three assets of one technique to an outcome, one step per update. RequestAssets
 * settles an asset's field at once when the registry or a blank identifier allows it, or leaves it
 * at None while a request is out. The queue's handlers later write the same fields through
 * RecordOutcome, and ReviewDownloads lets the run end once no needed field is None. The download
 * list under mAssetsBeingDownloadedLock mirrors the requests, but the fields alone decide the end.
 * A started run ends through RequestEnd and End, also when cancelled or not signed in.
 */
#include "server/NetworkTechniqueWorkflow.h"

#include "core/GoLiveAndDebuggingConstants.h"
#include "core/StorageManager.h"
#include "core/VString.h"
#include "server/WorkflowSupport.h"

namespace kelv {

using ListStatus = DownloadManager::ListStatus;
using RequestState = DownloadWorkflowRecorder::RequestState;

WorkflowSequence::SequenceError NetworkTechniqueWorkflow::Start() {
    if (VString::IsBlank(mTechniqueAssetID)) return SequenceError::IncompleteConfiguration;
    WorkflowStarted();
    mCurrentStep = StepEnum::VerifyAssets;
    return SequenceError::None;
}

// Cancelling only requests the end: later updates pass RequestEnd and End, where EndOfWorkflow
// runs. A run already at End keeps its final state, though the queue is still cancelled.
WorkflowSequence::SequenceError NetworkTechniqueWorkflow::Cancel() {
    CancelAllDownloads();
    if (mCurrentStep != StepEnum::End) {
        mFinalState = FinalStateEnum::WorkflowCancelled;
        mCurrentStep = StepEnum::RequestEnd;
    }
    return SequenceError::None;
}

void NetworkTechniqueWorkflow::UpdateInMainThreadOnly() {
    if (IsWorkflowCompleted()) return;
    switch (mCurrentStep) {
        case StepEnum::Start:
            break;
        case StepEnum::VerifyAssets:
            // The step changes before any request is made, so a handler that sets RequestEnd
            // meanwhile is not overwritten. With everything already stored the run takes six
            // updates: VerifyAssets, VerifyingAssets, DownloadAssets, DownloadingAssets,
            // RequestEnd and End.
            mCurrentStep = StepEnum::VerifyingAssets;
            PerformDebugStatusCallback("StepEnum.VerifyAssets", mFinalState);
            RequestAssets();
            break;
        case StepEnum::VerifyingAssets:
            PerformDebugStatusCallback("StepEnum.VerifyingAssets", mFinalState);
            mCurrentStep = StepEnum::DownloadAssets;
            break;
        case StepEnum::DownloadAssets:
            PerformDebugStatusCallback("StepEnum.DownloadAssets", mFinalState);
            mCurrentStep = StepEnum::DownloadingAssets;
            break;
        case StepEnum::DownloadingAssets:
            PerformDebugStatusCallback("StepEnum.DownloadingAssets", mFinalState);
            {
                std::lock_guard lock(mAssetsBeingDownloadedLock);
                mAssetsBeingDownloaded.Update(mDeltaTime);
            }
            if (ReviewDownloads()) RequestEndOfWorkflow();
            PerformUpdateStatusCallback(ErrorsEnum::None);
            break;
        case StepEnum::RequestEnd:
            PerformDebugStatusCallback("StepEnum.RequestEnd", mFinalState);
            mCurrentStep = StepEnum::End;
            break;
        case StepEnum::End:
            PerformDebugStatusCallback("StepEnum.End", mFinalState);
            EndOfWorkflow();
            break;
    }
}

// ---------------------------------------------------------------------------------------------
// Requests

void NetworkTechniqueWorkflow::RequestAssets() {
    RequestTechnique();
    // NotNeeded is terminal, so an absent narration or sport configuration does not hold up the
    // review; None from RequestFile does, until the handler given here replaces it.
    mTechniqueAudioAssetFinalState =
        VString::IsBlank(mTechniqueAudioAssetID)
            ? FinalState::NotNeeded
            : RequestFile(mTechniqueAudioAssetID,
                          BindWeak(&NetworkTechniqueWorkflow::OnTechniqueAudioDownloaded));
    mSportConfigurationFinalState =
        VString::IsBlank(mSportConfigurationAssetID)
            ? FinalState::NotNeeded
            : RequestFile(mSportConfigurationAssetID,
                          BindWeak(&NetworkTechniqueWorkflow::OnSportConfigurationDownloaded));
}

void NetworkTechniqueWorkflow::RequestTechnique() {
    if (VString::IsBlank(mTechniqueAssetID)) {
        mTechniqueAssetFinalState = FinalState::NotNeeded;
        return;
    }
    // With the constant off, the technique is an ordinary file request and the rest of this method
    // is not reached. With it on, only a description may be requested, answered by
    // OnTechniqueDescribed.
    if constexpr (!GoLiveAndDebuggingConstants::BlockDownloadingOfFBXFiles) {
        mTechniqueAssetFinalState =
            RequestFile(mTechniqueAssetID, BindWeak(&NetworkTechniqueWorkflow::OnTechniqueDownloaded));
        return;
    }
    // A technique the registry knows is kept when available, or tied to the built-in technique of
    // its base name; only an unknown one needs its description.
    if (WorkflowSupport::FindStoredAsset(mTechniqueAssetID) &&
        TechniqueOutcomeFromRegistry() == FinalState::Successful) {
        mTechniqueAssetFinalState = FinalState::Successful;
        return;
    }
    DownloadManager* downloads = DownloadManager::Instance();
    int32_t downloadID = 0;
    // Without a download manager the status is Unknown, which the default case turns into
    // UnknownError: terminal, so the run does not wait for a reply.
    const ListStatus listed =
        downloads ? downloads->AddDescriptionRequestUsingAssetID(
                        mTechniqueAssetID, BindWeak(&NetworkTechniqueWorkflow::OnTechniqueDescribed), {},
                        downloadID)
                  : ListStatus::Unknown;
    switch (listed) {
        // The reply will bring the outcome. None makes ReviewDownloads wait, and the entry lets
        // the request be aged and marked as cancelled.
        case ListStatus::Success: {
            std::lock_guard lock(mAssetsBeingDownloadedLock);
            mAssetsBeingDownloaded.Add(std::make_shared<RequestState>(mTechniqueAssetID, downloadID));
            mTechniqueAssetFinalState = FinalState::None;
            break;
        }
        // The request has been answered already, so the outcome is read from the registry now;
        // None here would leave the review waiting.
        case ListStatus::AlreadyCompleted:
            mTechniqueAssetFinalState = TechniqueOutcomeFromRegistry();
            break;
        default:
            mTechniqueAssetFinalState = FinalState::UnknownError;
            break;
    }
}

// None is the one result that keeps the run waiting; Successful and UnknownError both settle the
// asset at once.
NetworkTechniqueWorkflow::FinalState NetworkTechniqueWorkflow::RequestFile(const std::string& assetID,
                                                                           Handler handler) {
    if (WorkflowSupport::KeepStoredAsset(assetID)) return FinalState::Successful;
    DownloadManager* downloads = DownloadManager::Instance();
    int32_t downloadID = 0;
    const ListStatus listed =
        downloads ? downloads->AddDownloadRequestUsingAssetID(assetID, std::move(handler), {}, downloadID)
                  : ListStatus::Unknown;
    switch (listed) {
        case ListStatus::Success: {
            std::lock_guard lock(mAssetsBeingDownloadedLock);
            mAssetsBeingDownloaded.Add(std::make_shared<RequestState>(assetID, downloadID));
            return FinalState::None;
        }
        case ListStatus::AlreadyCompleted:
            // The request this one would join has answered already: the registry has the outcome.
            return WorkflowSupport::KeepStoredAsset(assetID) ? FinalState::Successful
                                                             : FinalState::UnknownError;
        default:
            return FinalState::UnknownError;
    }
}

// Takes the technique as it is when available, and otherwise needs three things in turn: a
// registry entry, a base name that is not blank and a successful association. If one is missing
// the outcome is NotFound, which is terminal.
NetworkTechniqueWorkflow::FinalState NetworkTechniqueWorkflow::TechniqueOutcomeFromRegistry() {
    if (WorkflowSupport::ReserveIfAvailable(mTechniqueAssetID)) return FinalState::Successful;
    const std::optional<StoredAsset> stored = WorkflowSupport::FindStoredAsset(mTechniqueAssetID);
    StorageManager* storage = StorageManager::Instance();
    if (!stored || !storage) return FinalState::NotFound;
    const std::string baseName = WorkflowSupport::BuiltInBaseNameOf(*stored);
    if (VString::IsBlank(baseName) ||
        !storage->AssociateResourceFileBaseNameToAssetID(mTechniqueAssetID, baseName,
                                                         StoredAsset::FileFormatEnum::Technique)) {
        return FinalState::NotFound;
    }
    WorkflowSupport::ReserveIfAvailable(mTechniqueAssetID);
    return FinalState::Successful;
}

// ---------------------------------------------------------------------------------------------
// Review, end and cancel

bool NetworkTechniqueWorkflow::ReviewDownloads() {
    // Reads the three fields, not the download list, and does not stop at the first open one, so
    // each gets its debug message. Failure is an outcome too: Successful, UnknownError and None
    // give false, and once the None is replaced, even by Cancelled, the answer is true.
    bool terminal = true;
    if (mTechniqueAssetFinalState == FinalState::None) {
        PerformDebugStatusCallback("ReviewDownloads: mTechniqueAssetFinalState not terminal.", mFinalState);
        terminal = false;
    }
    if (mTechniqueAudioAssetFinalState == FinalState::None && !VString::IsBlank(mTechniqueAudioAssetID)) {
        PerformDebugStatusCallback("ReviewDownloads: mTechniqueAudioAssetFinalState not terminal.",
                                   mFinalState);
        terminal = false;
    }
    if (mSportConfigurationFinalState == FinalState::None && !VString::IsBlank(mSportConfigurationAssetID)) {
        PerformDebugStatusCallback("ReviewDownloads: mSportConfigurationFinalState not terminal.",
                                   mFinalState);
        terminal = false;
    }
    return terminal;
}

void NetworkTechniqueWorkflow::RequestEndOfWorkflow() {
    // A final state set earlier, such as UserNotLoggedIn, is kept. SuccessfulEndOfWorkflow
    // therefore tells that every asset has an outcome, not that each one was obtained.
    if (mFinalState == FinalStateEnum::NotDetermined) mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
    mCurrentStep = StepEnum::RequestEnd;
}

void NetworkTechniqueWorkflow::CancelAllDownloads() {
    {
        // Entries that already had an outcome are marked Cancelled as well; the three asset fields
        // are left to the handlers. The lock is released first, so it is not held while the queue
        // is being cancelled.
        std::lock_guard lock(mAssetsBeingDownloadedLock);
        for (const auto& entry : mAssetsBeingDownloaded.Downloads())
            entry->SetFinalState(FinalState::Cancelled);
    }
    WorkflowSupport::CancelDownloadQueue();
}

// ---------------------------------------------------------------------------------------------
// Replies

void NetworkTechniqueWorkflow::HandleNotLoggedIn(DownloadStatus status) {
    if (status != DownloadStatus::NotLoggedIn) return;
    // The final state set below survives, since RequestEndOfWorkflow replaces only NotDetermined.
    CancelAllDownloads();
    mFinalState = FinalStateEnum::UserNotLoggedIn;
    mCurrentStep = StepEnum::RequestEnd;
}

// The reply is matched to list entries by the package's identifier, while the field comes from the
// handler. Writing the field is what releases ReviewDownloads, so each handler has to reach this
// call whatever the status.
void NetworkTechniqueWorkflow::RecordOutcome(const AssetPackage& assetPackage, FinalState outcome,
                                             FinalState& assetFinalState) {
    {
        std::lock_guard lock(mAssetsBeingDownloadedLock);
        mAssetsBeingDownloaded.SetAllAttributesFinalState(assetPackage.mID, outcome);
    }
    assetFinalState = outcome;
}

void NetworkTechniqueWorkflow::OnTechniqueDescribed(DownloadStatus status, const AssetPackage& assetPackage,
                                                    const UserData&) {
    WorkflowSupport::LogProcessedCommunication(assetPackage);
    HandleNotLoggedIn(status);
    // The order of the tests matters. Cancelled comes first, so a cancelled request without a
    // server location is not taken for an error; a blank location then outweighs Success. Statuses
    // named in no branch, NotLoggedIn among them, keep UnknownError.
    FinalState outcome = FinalState::UnknownError;
    if (status == DownloadStatus::Cancelled) {
        outcome = FinalState::Cancelled;
    } else if (VString::IsBlank(assetPackage.mServerLocation)) {
        outcome = FinalState::UnknownError;
    } else if (status == DownloadStatus::Success || status == DownloadStatus::AssetAlreadyDownloaded) {
        // The queue registered the description: the registry decides whether a built-in technique
        // stands for it.
        outcome = GoLiveAndDebuggingConstants::BlockDownloadingOfFBXFiles ? TechniqueOutcomeFromRegistry()
                                                                          : FinalState::Successful;
    }
    RecordOutcome(assetPackage, outcome, mTechniqueAssetFinalState);
}

void NetworkTechniqueWorkflow::OnTechniqueDownloaded(DownloadStatus status, const AssetPackage& assetPackage,
                                                     const UserData&) {
    WorkflowSupport::LogProcessedCommunication(assetPackage);
    HandleNotLoggedIn(status);
    RecordOutcome(assetPackage, WorkflowSupport::OutcomeOfDownload(status, true), mTechniqueAssetFinalState);
}

void NetworkTechniqueWorkflow::OnTechniqueAudioDownloaded(DownloadStatus status,
                                                          const AssetPackage& assetPackage, const UserData&) {
    WorkflowSupport::LogProcessedCommunication(assetPackage);
    HandleNotLoggedIn(status);
    RecordOutcome(assetPackage, WorkflowSupport::OutcomeOfDownload(status, false),
                  mTechniqueAudioAssetFinalState);
}

void NetworkTechniqueWorkflow::OnSportConfigurationDownloaded(DownloadStatus status,
                                                              const AssetPackage& assetPackage,
                                                              const UserData&) {
    WorkflowSupport::LogProcessedCommunication(assetPackage);
    HandleNotLoggedIn(status);
    // Differs from the narration's handler in the field alone, so a failed sport configuration
    // leaves the other two fields as they are.
    RecordOutcome(assetPackage, WorkflowSupport::OutcomeOfDownload(status, false),
                  mSportConfigurationFinalState);
}

}  // namespace kelv
