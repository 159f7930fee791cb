/*
 * Accepts the session already in memory as the user's profile and makes its practice plan assets
 * known to the storage registry. The normal path takes one step per update; without a session it
 * jumps to RequestEnd with an error code. Both paths meet at End, where the media update event is
 * queued before the workflow finishes.
 */
#include "server/OfflineUserProfileWorkflow.h"

#include "core/EventManager.h"
#include "server/UserState.h"
#include "server/WorkflowSupport.h"

namespace kelv {

WorkflowSequence::SequenceError OfflineUserProfileWorkflow::Start() {
    WorkflowStarted();
    mCurrentStep = StepsEnum::VerifyUserProfile;
    return SequenceError::None;
}

void OfflineUserProfileWorkflow::UpdateInMainThreadOnly() {
    if (IsWorkflowCompleted()) return;
    switch (mCurrentStep) {
        case StepsEnum::VerifyUserProfile: {
            mCurrentStep = StepsEnum::VerifyingUserProfile;
            UserState* user = UserState::Instance();
            // Null either when there is no UserState or when it has no current session; both are
            // reported as UnableToRetrieveUserSession.
            const UserState::SessionPtr current = user ? user->GetCurrentSession() : nullptr;
            if (!current) {
                mErrorCode = ErrorsEnum::UnableToRetrieveUserSession;
                mFinalState = FinalStateEnum::UnableToCompleteWorkflow;
                mCurrentStep = StepsEnum::RequestEnd;
                // Leaves the switch with RequestEnd set, so the practice plans are not reviewed
                // and the failure state stays.
                break;
            }
            // The session always holds a profile record, empty until one was fetched.
            WorkflowSupport::LogProcessedCommunication(current->GetUserProfile());
            mCurrentStep = StepsEnum::ReviewPracticePlans;
            break;
        }
        case StepsEnum::ReviewPracticePlans: {
            mCurrentStep = StepsEnum::ReviewingPracticePlans;
            UserState* user = UserState::Instance();
            if (user) RecordPracticePlanAssetsInStorageManager(*user->GetCurrentSession());
            break;
        }
        case StepsEnum::ReviewingPracticePlans:
            mErrorCode = ErrorsEnum::None;
            mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
            mCurrentStep = StepsEnum::RequestEnd;
            break;
        case StepsEnum::RequestEnd:
            // Both paths above have set a final state by now, so this default does not replace
            // UnableToCompleteWorkflow.
            if (mFinalState == FinalStateEnum::NotDetermined)
                mFinalState = FinalStateEnum::SuccessfulEndOfWorkflow;
            mCurrentStep = StepsEnum::End;
            break;
        case StepsEnum::End:
            // The event is queued after a failure as well, because the failing path also ends
            // here.
            if (EventManager* events = EventManager::Instance()) {
                events->AddToBroadcastQueue(EventManager::EventTypeEnum::UpdateMediaItemsFromUserSession);
            }
            EndOfWorkflow();
            break;
        default:
            break;
    }
}

}  // namespace kelv
