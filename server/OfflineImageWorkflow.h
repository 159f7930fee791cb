#pragma once
// OfflineImageWorkflow: checks that the picture is stored (type OfflineDisplayImage); nothing is
// fetched. VerifyAssets checks and reports, VerifyingAssets decides the final state and reports,
// RequestEnd, End. Ends with SuccessfulEndOfWorkflow when the picture is stored (it is then
// reserved), WorkflowIncomplete when not.

#include "server/ImageWorkflow.h"

namespace kelv {

class OfflineImageWorkflow : public WorkflowOfType<OfflineImageWorkflow, ImageWorkflow,
                                                   WorkflowSequence::SequenceType::OfflineDisplayImage> {
public:
    // IncompleteConfiguration (and no step) for a blank picture identifier.
    SequenceError Start() override;
    SequenceError Cancel() override;
    void UpdateInMainThreadOnly() override;
};

}  // namespace kelv
