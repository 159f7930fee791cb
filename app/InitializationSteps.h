#pragma once
// The start-up steps of managers that live above core/ (play/, server/). Each is handed to the
// sequencer here, one line per manager:
//   ApplicationInitialization::SetStepFactory(InitializationStepEnum::WorkflowManager,
//                                             MakeStep<WorkflowManagerInitializationStep>);
// The core managers' steps sit in the sequencer's own table (core/ApplicationInitialization.cpp).

namespace kelv {

// Called once, before the first scene is built.
void RegisterInitializationSteps();

}  // namespace kelv
