#pragma once
// OfflineLoginWorkflow: the sign-in without the server (type OfflineLogin). In UsernamePassword mode
// the typed credentials must match the saved user-name digest and password verifier; in
// AuthenticationToken mode the saved session's last source must have a remembered token (the
// own-account one for Kelv, the external one for SportsEngine and TeamSnap). The configuration is
// the one the caller copied from the saved session into the current one before starting.
// Steps: Authenticate checks, RetrieveConfiguration takes the saved configuration, RequestEnd, End.

#include "server/LoginWorkflow.h"

namespace kelv {

class OfflineLoginWorkflow : public WorkflowOfType<OfflineLoginWorkflow, LoginWorkflow,
                                                   WorkflowSequence::SequenceType::OfflineLogin> {
public:
    SequenceError Start() override;
    void UpdateInMainThreadOnly() override;

private:
    bool IsRecognised() const;
};

}  // namespace kelv
