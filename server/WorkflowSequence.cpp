/*
 * Numbers each workflow, passes it the frame time before its step, and sends debug reports through
 * the wrapper that catches a listener's exceptions.
 */
#include "server/WorkflowSequence.h"

namespace kelv {

// The counter starts at 1 and is incremented first, so the first object built, template or
// instance, gets 2.
WorkflowSequence::WorkflowSequence() : mUniqueID(++sUniqueIDCounter) {}

WorkflowSequence::~WorkflowSequence() = default;

void WorkflowSequence::UpdateTimeInMainThreadOnly(float deltaTime) {
    // Both times are updated before the step, so a step already counts its own frame.
    mDeltaTime = deltaTime;
    mTimeInWorkflowInSeconds += deltaTime;
    UpdateInMainThreadOnly();
}

void WorkflowSequence::SetDebugStatusCallback(DebugStatusCallback userCallback, UserData userData) {
    mDebugStatusCallback = std::move(userCallback);
    mDebugStatusCallbackUserData = std::move(userData);
}

void WorkflowSequence::PerformDebugStatusCallback(const std::string& debugString, FinalStateEnum finalState) {
    InvokeCallback("WorkflowSequence.PerformDebugStatusCallback", mDebugStatusCallback, debugString,
                   finalState);
}

void WorkflowSequence::LogCallbackError(std::string_view where, std::string_view what) {
    Log::Error(Format(std::string(where) + ": Callback error [{0}]", what));
}

}  // namespace kelv
