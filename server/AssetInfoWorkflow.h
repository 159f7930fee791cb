#pragma once
// AssetInfoWorkflow: the family of workflows that fetch one asset's description from the server
// and hand it back as a StoredAsset. Its only member is NetworkAssetInfoWorkflow; the web-view
// screen runs it for a page's "display" command and registers what it returns.

#include "core/StoredAsset.h"
#include "server/DownloadWorkflowRecorder.h"
#include "server/WorkflowSequence.h"

#include <functional>
#include <string>
#include <string_view>

namespace kelv {

class AssetInfoWorkflow : public WorkflowSequence {
public:
    // ========================================================================================
    // [SECTION] Types
    // ========================================================================================
    enum class StepEnum {
        Start = 0,
        QueryAssetInfo = 1,
        QueryingAssetInfo = 2,
        RequestEnd = 3,
        End = 4,
    };

    enum class ErrorsEnum {
        None = 0,
        CommunicationError = 1,
        InvalidParameters = 2,
        ServerDoesNotHaveInfo = 3,
        UserCancelled = 4,
        ReviewFinalState = 5,
        Unknown = 6,
    };

    using FinalState = DownloadWorkflowRecorder::FinalState;

    // The asset's description, or nullptr when there is none (valid during the call). The message
    // is always empty and the flag always false.
    using FinalStatusCallback = std::function<void(FinalStateEnum finalState, const StoredAsset* assetInfo,
                                                   const std::string& errorMessage,
                                                   bool shouldDisplayErrorMessage, const UserData& userData)>;

    // ========================================================================================
    // [SECTION] Inputs and callbacks
    // ========================================================================================
    void SetWorfklowAssetID(std::string_view assetID);
    const std::string& GetWorfklowAssetID() const { return mAssetID; }
    // The outcome of the query: None until it has one.
    FinalState GetAssetInfoFinalState() const { return mAssetInfoFinalState; }

    // The user data is handed back unchanged.
    void SetFinalStatusCallback(FinalStatusCallback callback, UserData userData = {});

    StepEnum GetCurrentStep() const { return mCurrentStep; }

    SequenceError Pause() override { return SequenceError::None; }

protected:
    AssetInfoWorkflow() = default;

    // Nothing without a callback; an exception is logged and swallowed.
    void PerformFinalStatusCallback(const StoredAsset* assetInfo);

    std::string mAssetID;
    FinalState mAssetInfoFinalState = FinalState::None;
    StepEnum mCurrentStep = StepEnum::Start;

private:
    FinalStatusCallback mFinalStatusCallback;
    UserData mFinalStatusCallbackUserData;
};

}  // namespace kelv
