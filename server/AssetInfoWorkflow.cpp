/*
 * Keeps an asset workflow's identifier and final callback, and reports the final state and any
 * asset description through that callback when a derived workflow asks for it.
 */
#include "server/AssetInfoWorkflow.h"

#include "server/WorkflowSupport.h"

namespace kelv {

// Blank text is stored as empty, which leaves later checks a single case.
void AssetInfoWorkflow::SetWorfklowAssetID(std::string_view assetID) {
    mAssetID = WorkflowSupport::BlankToEmpty(assetID);
}

void AssetInfoWorkflow::SetFinalStatusCallback(FinalStatusCallback callback, UserData userData) {
    mFinalStatusCallback = std::move(callback);
    mFinalStatusCallbackUserData = std::move(userData);
}

void AssetInfoWorkflow::PerformFinalStatusCallback(const StoredAsset* assetInfo) {
    InvokeCallback("AssetInfoWorkflow.PerformFinalStatusCallback", mFinalStatusCallback, mFinalState,
                   assetInfo, std::string(), false, mFinalStatusCallbackUserData);
}

}  // namespace kelv
