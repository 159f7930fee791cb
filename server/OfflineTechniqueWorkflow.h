#pragma once
// OfflineTechniqueWorkflow: checks that the technique, its narration and its sport configuration are
// available locally (type OfflineDisplayTechnique); nothing is fetched. VerifyAssets checks and
// reports, VerifyingAssets decides the final state and reports, RequestEnd, End. Ends with
// WorkflowIncomplete when an asset that was asked for is missing, else SuccessfulEndOfWorkflow.

#include "server/TechniqueWorkflow.h"

namespace kelv {

class OfflineTechniqueWorkflow
    : public WorkflowOfType<OfflineTechniqueWorkflow, TechniqueWorkflow,
                            WorkflowSequence::SequenceType::OfflineDisplayTechnique> {
public:
    // IncompleteConfiguration (and no step) for a blank technique identifier.
    SequenceError Start() override;
    SequenceError Cancel() override;
    void UpdateInMainThreadOnly() override;

private:
    void VerifyAssets();
};

}  // namespace kelv
