#pragma once
// OfflinePlaybookModelWorkflow: looks every listed model up in the registry (type
// OfflinePlaybookModel); nothing is searched or fetched. Each non-blank name gets a completed
// search entry: Successful when the registry holds an available model of that file base name,
// NotFound otherwise, so that the search statistics tell the scene which models are missing.
// Steps: VerifyAndDownloadAssets looks up and reports, VerifyingAndDownloadingAssets reports,
// RequestEnd, End; it ends with SuccessfulEndOfWorkflow, or WorkflowCancelled after Cancel.

#include "server/PlaybookModelWorkflow.h"

namespace kelv {

class OfflinePlaybookModelWorkflow
    : public WorkflowOfType<OfflinePlaybookModelWorkflow, PlaybookModelWorkflow,
                            WorkflowSequence::SequenceType::OfflinePlaybookModel> {
public:
    SequenceError Start() override;
    SequenceError Cancel() override;
    void UpdateInMainThreadOnly() override;

private:
    void LookUpModels();
};

}  // namespace kelv
