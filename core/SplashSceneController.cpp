/*
 * Runs the splash screen as a state machine: Start fills the labels and starts the first routine,
 * and Update looks at the state each frame and launches the next piece of work. The routines do
 * the waiting and report back by writing a new state into the shared wrapper, which a later Update
 * picks up. The main path goes from gathering through the sequencer's start-up and the preloading
 * to the main scene; the no-storage path branches off after gathering and ends in a quit request.
 * Update moves the state on before it starts a step, so a step is not started again on the next
 * frame.
 */
#include "core/SplashSceneController.h"

#include "core/ApplicationManager.h"
#include "core/GoLiveAndDebuggingConstants.h"
#include "core/VersionAndCopyrightManager.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

namespace kelv {

namespace {

// The app runs on Linux desktops only.
constexpr bool kRunningOnAndroid = false;

constexpr float kSecondsBeforeMainScene = 2.f;
constexpr float kSecondsBeforeFetchingOBB = 1.5f;
constexpr float kSecondsBetweenOBBChecks = 1.f;
constexpr float kSecondsAfterOBBDownload = 2.f;
constexpr float kSecondsBeforeQuitOnNoStorage = 15.f;

}  // namespace

std::string AndroidExpansionFileLocator::GetExpansionFilePath() { return {}; }
std::string AndroidExpansionFileLocator::GetMainOBBPath(const std::string&) { return {}; }
void AndroidExpansionFileLocator::FetchOBB() {}

void SplashSceneController::Awake() {
    // Read once here; both GatherPreLoadParameters and PreLoadAssets decide by this copy.
    mSeparatedOBB = GoLiveAndDebuggingConstants::UseAndroidSeparatedOBBFile;
    SetState(PreLoadingState::PreLoadingStarting);
}

void SplashSceneController::SetStatusText(const std::string& text) {
    if (Text* label = mStatusReadoutText.Get()) label->SetText(text);
}

void SplashSceneController::Start() {
    // Creating the sequencer builds its step list.
    if (ApplicationInitialization* sequencer = ApplicationInitialization::Instance()) {
        mApplicationInitialization = sequencer->GetRef<ApplicationInitialization>();
    }
    Time::SetTimeScale(1.f);
    SetStatusText("Initializing...");
    if (Text* label = mCopyrightText.Get()) label->SetText(VersionAndCopyrightManager::CopyrightShort());
    if (Text* label = mVersionText.Get()) {
        label->SetText(GoLiveAndDebuggingConstants::VersionNumberInDevelopmentFormat
                           ? VersionAndCopyrightManager::VersionFullLetterWithBuild()
                           : VersionAndCopyrightManager::VersionFullDot());
    }
    mRunningOnAndroid = kRunningOnAndroid;
    // Set before the routine starts, so that the state the routine writes at its end is the later
    // one and is not overwritten.
    SetState(PreLoadingState::GatheringPreLoadParameters);
    StartRoutine(GatherPreLoadParameters());
}

void SplashSceneController::Update() {
    // A scale from 0.99 upward is left alone; 0.5, for example, is logged and set back. The log
    // comes first so that it shows the offending value.
    if (Time::TimeScale() < 0.99f) {
        Log::Error(Format("SplashSceneController.Update: time scale [{0}] is below 0.99, set back to 1",
                          Time::TimeScale()));
        Time::SetTimeScale(1.f);
    }
    switch (GetPreLoadingState()) {
        case PreLoadingState::GatheringPreLoadParametersComplete: {
            SetState(PreLoadingState::InitializingManagersAndControllers);
            ApplicationInitialization* sequencer = mApplicationInitialization.Get();
            if (!sequencer) break;
            // The sequencer outlives this scene: its callbacks hold this controller weakly.
            Ref<SplashSceneController> self = GetRef<SplashSceneController>();
            // Both callbacks are in place before ReportingInit is called, so that its messages can
            // reach the status label. The message callback still returns true when this controller
            // is gone; the text is then dropped.
            sequencer->SetReportingInitCallbacks([](const std::vector<std::string>&) { return true; },
                                                 [self](const std::string& message) {
                                                     if (SplashSceneController* splash = self.Get()) {
                                                         splash->SetStatusText(message);
                                                     }
                                                     return true;
                                                 });
            sequencer->ReportingInit();
            break;
        }
        case PreLoadingState::InitializingManagersAndControllers: {
            const ApplicationInitialization* sequencer = mApplicationInitialization.Get();
            // Polled once per frame until the sequencer reports that it is initialized; the state
            // stays the same meanwhile.
            if (sequencer && sequencer->IsInitialized()) {
                SetState(PreLoadingState::InitializingManagersAndControllersComplete);
            }
            break;
        }
        case PreLoadingState::InitializingManagersAndControllersComplete:
            SetState(PreLoadingState::PreLoadingAssets);
            StartRoutine(PreLoadAssets());
            break;
        case PreLoadingState::PreLoadingAssetsComplete:
            // LoadingNextScene has no work of its own below, so the load is requested once even if
            // more frames pass before the scene changes.
            SetState(PreLoadingState::LoadingNextScene);
            if (ApplicationManager* manager = ApplicationManager::Instance()) {
                manager->LoadScene(ApplicationManager::SceneIdentifierEnum::MainScene);
            }
            break;
        case PreLoadingState::NotifyingUserOfNoStorageFatalError:
            SetState(PreLoadingState::NotifyingUserOfNoStorageFatalErrorComplete);
            StartRoutine(NotifyUserOfNoStorage());
            break;
        // Nothing to do in these states: the first is left by Start, the two in progress are left
        // by their routines, and the last two are end states. Without a default label, a compiler
        // that checks enum switches can point out a newly added state.
        case PreLoadingState::PreLoadingStarting:
        case PreLoadingState::GatheringPreLoadParameters:
        case PreLoadingState::PreLoadingAssets:
        case PreLoadingState::NotifyingUserOfNoStorageFatalErrorComplete:
        case PreLoadingState::LoadingNextScene:
            break;
    }
}

void SplashSceneController::OnApplicationPause(bool) { Time::SetTimeScale(1.f); }

Routine SplashSceneController::GatherPreLoadParameters() {
    // The routine's own shared pointer keeps the state record alive across its waits, whatever
    // happens to the controller's pointer.
    auto wrapper = mPreLoadingStateWrapper;
    co_await NextFrame{};
    // The tests run left to right, so off Android the first one is already false, the locator is
    // not asked and gathering completes.
    if (mRunningOnAndroid && mSeparatedOBB && AndroidExpansionFileLocator::GetExpansionFilePath().empty()) {
        wrapper->mPreLoadingState = PreLoadingState::NotifyingUserOfNoStorageFatalError;
    } else {
        wrapper->mPreLoadingState = PreLoadingState::GatheringPreLoadParametersComplete;
    }
}

Routine SplashSceneController::PreLoadAssets() {
    auto wrapper = mPreLoadingStateWrapper;
    co_await NextFrame{};
    // Without a separate expansion file there is nothing to fetch; the wait just keeps the splash
    // screen up for 2 more seconds before the main scene.
    if (!mRunningOnAndroid || !mSeparatedOBB) {
        co_await WaitSeconds{kSecondsBeforeMainScene};
        wrapper->mPreLoadingState = PreLoadingState::PreLoadingAssetsComplete;
        co_return;
    }
    const std::string folder = AndroidExpansionFileLocator::GetExpansionFilePath();
    // A file that is already in place skips the messages and all the waits below.
    if (!AndroidExpansionFileLocator::GetMainOBBPath(folder).empty()) {
        wrapper->mPreLoadingState = PreLoadingState::PreLoadingAssetsComplete;
        co_return;
    }
    SetStatusText("DOWNLOADING MEDIA FILES. PLEASE STAY CONNECTED!");
    co_await WaitSeconds{kSecondsBeforeFetchingOBB};
    AndroidExpansionFileLocator::FetchOBB();
    // Looks again once a second and ends only when the file appears; there is no time limit. The
    // folder was read once above, so each check looks in the same place.
    while (AndroidExpansionFileLocator::GetMainOBBPath(folder).empty()) {
        co_await WaitSeconds{kSecondsBetweenOBBChecks};
    }
    SetStatusText("DOWNLOAD COMPLETE!");
    co_await WaitSeconds{kSecondsAfterOBBDownload};
    wrapper->mPreLoadingState = PreLoadingState::PreLoadingAssetsComplete;
}

Routine SplashSceneController::NotifyUserOfNoStorage() {
    co_await NextFrame{};
    SetStatusText("NO STORAGE IS AVAILABLE FOR MEDIA FILE DOWNLOAD!\nPLEASE INSERT SD-CARD.");
    // Leaves the message on screen for 15 seconds before the app is asked to quit.
    co_await WaitSeconds{kSecondsBeforeQuitOnNoStorage};
    if (Engine* engine = Engine::Current()) engine->RequestQuit();
}

}  // namespace kelv
