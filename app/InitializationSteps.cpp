/*
 * Gives the sequencer a way to make the start-up step of each manager listed here. What is passed
 * is the MakeStep function itself, not its result, so no step is created by these calls. main runs
 * this after constructing the engine and before loading the splash scene.
 */
#include "app/InitializationSteps.h"

#include "core/ApplicationInitialization.h"
#include "play/GameManager.h"
#include "server/ActionManager.h"
#include "server/CommunicationManager.h"
#include "server/DownloadManager.h"
#include "server/MediaIconManager.h"
#include "server/MediaManager.h"
#include "server/UserState.h"
#include "server/WorkflowManager.h"

namespace kelv {

void RegisterInitializationSteps() {
    using Step = InitializationStepEnum;
    // The enum value is an ordinary argument, so the compiler does not notice a step type paired
    // with another manager's value; keep the two names on each line matched.
    ApplicationInitialization::SetStepFactory(Step::ActionManager, MakeStep<ActionManagerInitializationStep>);
    ApplicationInitialization::SetStepFactory(Step::CommunicationManager,
                                              MakeStep<CommunicationManagerInitializationStep>);
    ApplicationInitialization::SetStepFactory(Step::DownloadManager,
                                              MakeStep<DownloadManagerInitializationStep>);
    ApplicationInitialization::SetStepFactory(Step::GameManager, MakeStep<GameManagerInitializationStep>);
    ApplicationInitialization::SetStepFactory(Step::MediaManager, MakeStep<MediaManagerInitializationStep>);
    ApplicationInitialization::SetStepFactory(Step::MediaIconManager,
                                              MakeStep<MediaIconManagerInitializationStep>);
    ApplicationInitialization::SetStepFactory(Step::UserState, MakeStep<UserStateInitializationStep>);
    ApplicationInitialization::SetStepFactory(Step::WorkflowManager,
                                              MakeStep<WorkflowManagerInitializationStep>);
}

}  // namespace kelv
