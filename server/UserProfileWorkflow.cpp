/*
 * Carries what the user-profile workflows share: holding the outcome and the caller's callbacks,
 * announcing the end of a run, and entering practice-plan assets in the stored-asset registry. The
 * error code has to be set before EndOfWorkflow, because the caller reads it from the final
 * callback onward. The registration step is static and works only from the session passed in and
 * the StorageManager singleton.
 */
#include "server/UserProfileWorkflow.h"

#include "core/StorageManager.h"
#include "core/StoredAsset.h"
#include "core/VString.h"
#include "server/UserSession.h"

namespace kelv {

void UserProfileWorkflow::SetErrorCode(ErrorsEnum errorCode) {
    // The defined codes run from 0 to 8, so a cast 9 leaves the earlier code in place.
    if (VEnum::IsDefined(errorCode)) mErrorCode = errorCode;
}

void UserProfileWorkflow::SetFinalStatusCallback(FinalStatusCallback callback, UserData userData) {
    mFinalStatusCallback = std::move(callback);
    mFinalStatusCallbackUserData = std::move(userData);
}

void UserProfileWorkflow::SetUpdateStatusCallback(UpdateStatusCallback callback, UserData userData) {
    mUpdateStatusCallback = std::move(callback);
    mUpdateStatusCallbackUserData = std::move(userData);
}

void UserProfileWorkflow::PerformFinalStatusCallback() {
    InvokeCallback("UserProfileWorkflow.PerformFinalStatusCallback", mFinalStatusCallback, mFinalState,
                   std::string(), false, mFinalStatusCallbackUserData);
}

void UserProfileWorkflow::PerformUpdateStatusCallback(ErrorsEnum errorCode) {
    InvokeCallback("UserProfileWorkflow.PerformUpdateStatusCallback", mUpdateStatusCallback, errorCode,
                   std::string(), false, mUpdateStatusCallbackUserData);
}

void UserProfileWorkflow::EndOfWorkflow() {
    // Completion is marked first, so code running inside the callback already deals with a
    // finished workflow.
    WorkflowCompleted();
    PerformFinalStatusCallback();
}

void UserProfileWorkflow::RecordPracticePlanAssetsInStorageManager(const UserSession& session) {
    StorageManager* storage = StorageManager::Instance();
    if (!storage) return;
    const auto record = [storage](const CommunicationPackages::PracticePlanAssetPackage& asset) {
        // This return leaves the lambda for one entry only: an asset with a blank identifier is
        // skipped, yet its supporting assets are still tried.
        if (VString::IsBlank(asset.mAssetID) || VString::IsBlank(asset.mAssetServerLocation)) return;
        StoredAsset description;
        description.SetAssetID(asset.mAssetID);
        description.SetAssetDescription(asset.mAssetDescription);
        description.SetAssetFileName(asset.mAssetFileName);
        description.SetAssetName(asset.mAssetName);
        description.SetFileFormat(StoredAsset::GetFileFormatEnumFromInternetAPIString(asset.mAssetFormat));
        description.SetServerLocation(asset.mAssetServerLocation);
        description.SetServerVersion(asset.mAssetVersion);
        description.GenerateLocalFileName();
        storage->RegisterAsset(&description,
                               StorageManager::UpdateScopeEnum::FillInMissingDataAndUpdateServerData);
    };
    for (const auto& plan : session.GetPracticePlans()) {
        for (const auto& asset : plan.mPracticePlanAssets) {
            record(asset);
            for (const auto& supporting : asset.mSupportingAssets) record(supporting);
        }
    }
}

}  // namespace kelv
