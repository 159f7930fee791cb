/*
 * Turns a list of model names into finished search entries in a single update, then steps to the
 * end. A missing model does not change the final state, so a caller has to read the statistics of
 * mAssetsSearches to learn of it. The entries are written under mAssetsSearchesLock, which is
 * released before the status callback runs.
 */
#include "server/OfflinePlaybookModelWorkflow.h"

#include "core/StorageManager.h"
#include "core/VString.h"

namespace kelv {

WorkflowSequence::SequenceError OfflinePlaybookModelWorkflow::Start() {
    WorkflowStarted();
    mCurrentStep = StepsEnum::VerifyAndDownloadAssets;
    return SequenceError::None;
}

WorkflowSequence::SequenceError OfflinePlaybookModelWorkflow::Cancel() {
    if (mCurrentStep != StepsEnum::End) {
        // RequestEnd fills in success only over NotDetermined, so this value survives to the end.
        mFinalState = FinalStateEnum::WorkflowCancelled;
        mCurrentStep = StepsEnum::RequestEnd;
    }
    return SequenceError::None;
}

void OfflinePlaybookModelWorkflow::LookUpModels() {
    StorageManager* storage = StorageManager::Instance();
    std::lock_guard lock(mAssetsSearchesLock);
    for (const std::string& name : mModelFileBaseNameList) {
        // A blank name gets no entry and so does not count as missing: the names "a", "" and "b"
        // give two entries.
        if (VString::IsBlank(name)) continue;
        // Without a StorageManager the lookup yields nullopt, so the names are recorded as
        // NotFound instead of being left out.
        const std::optional<StoredAsset> stored =
            storage ? storage->GetAssetFromFileBaseName(name, StoredAsset::FileFormatEnum::PlaybookModel)
                    : std::nullopt;
        auto entry = std::make_shared<DownloadWorkflowRecorder::RequestState>(name, 0);
        // A model that is registered but not available counts as NotFound too.
        entry->SetFinalState(stored && stored->GetAvailable() ? FinalState::Successful
                                                              : FinalState::NotFound);
        mAssetsSearches.Add(entry);
    }
    // Counted once, so that the statistics the callbacks carry show the missing models.
    mAssetsSearches.Update(mDeltaTime);
}

void OfflinePlaybookModelWorkflow::UpdateInMainThreadOnly() {
    if (IsWorkflowCompleted()) return;
    switch (mCurrentStep) {
        case StepsEnum::Start:
            break;
        case StepsEnum::VerifyAndDownloadAssets:
            mCurrentStep = StepsEnum::VerifyingAndDownloadingAssets;
            LookUpModels();
            PerformUpdateStatusCallback(ErrorsEnum::None);
            break;
        case StepsEnum::VerifyingAndDownloadingAssets:
            PerformUpdateStatusCallback(ErrorsEnum::None);
            mCurrentStep = StepsEnum::RequestEnd;
            break;
        case StepsEnum::RequestEnd:
            if (mFinalState == FinalStateEnum::NotDetermined)
                mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
            mCurrentStep = StepsEnum::End;
            break;
        case StepsEnum::End:
            EndOfWorkflow();
            break;
    }
}

}  // namespace kelv
