#pragma once
// OfflineUserProfileWorkflow: works from what the current session holds (type OfflineUserProfile).
// Steps: VerifyUserProfile checks that there is a session with a profile record;
// ReviewPracticePlans registers the practice plans' assets in the stored-asset registry;
// ReviewingPracticePlans; RequestEnd; End queues UpdateMediaItemsFromUserSession before the
// final-status callback. Ends with SuccessfulEndOfWorkflow, or UnableToCompleteWorkflow (ErrorCode
// UnableToRetrieveUserSession or UnableToRetrieveUserProfile).

#include "server/UserProfileWorkflow.h"

namespace kelv {

class OfflineUserProfileWorkflow : public WorkflowOfType<OfflineUserProfileWorkflow, UserProfileWorkflow,
                                                         WorkflowSequence::SequenceType::OfflineUserProfile> {
public:
    SequenceError Start() override;
    void UpdateInMainThreadOnly() override;
};

}  // namespace kelv
