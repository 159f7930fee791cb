#pragma once
// OfflinePlaybookWorkflow: checks that the sport definition, sport configuration, playbook and
// narration are stored (type OfflineDisplayPlaybook); nothing is fetched and no version is
// compared. Stored assets are reserved. Ends with SuccessfulEndOfWorkflow whatever it found
// (HasAllAssets and the per-asset outcomes tell), or with NotDetermined when an identifier was
// missing at Start.

#include "server/PlaybookWorkflow.h"

namespace kelv {

class OfflinePlaybookWorkflow
    : public WorkflowOfType<OfflinePlaybookWorkflow, PlaybookWorkflow,
                            WorkflowSequence::SequenceType::OfflineDisplayPlaybook> {
public:
    // A blank sport, configuration or playbook identifier: IncompleteConfiguration, and the
    // workflow goes straight to End (its callback comes in the next frame with NotDetermined).
    SequenceError Start() override;
    // Does nothing.
    SequenceError Cancel() override { return SequenceError::None; }
    void UpdateInMainThreadOnly() override;

    // All four outcomes are Successful.
    bool HasAllAssets() const { return mHasAllAssets; }

private:
    void VerifyAssets();

    bool mHasAllAssets = false;
};

}  // namespace kelv
