#pragma once
// SplashSceneController: the splash scene's controller. It shows a status line, the short notice
// and the version, runs the reported start-up (ApplicationInitialization::ReportingInit), keeps the
// time scale at 1 meanwhile, and loads the main scene a little over 2 s after the last step.
// The Android expansion-file path is switched off in this build (UseAndroidSeparatedOBBFile); its
// routines are kept, with a locator that finds nothing.

#include <memory>
#include <string>

#include "core/ApplicationInitialization.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"

namespace kelv {

// Where the Android expansion file would be: never found off Android.
class AndroidExpansionFileLocator {
public:
    AndroidExpansionFileLocator() = delete;
    // The expansion-file folder, or empty when there is none.
    static std::string GetExpansionFilePath();
    // The main expansion file in `folder`, or empty when it is not there.
    static std::string GetMainOBBPath(const std::string& folder);
    // Asks the platform to fetch the expansion file (does nothing off Android).
    static void FetchOBB();
};

class SplashSceneController : public Component {
public:
    enum class PreLoadingState {
        PreLoadingStarting = 0,
        GatheringPreLoadParameters = 1,
        GatheringPreLoadParametersComplete = 2,
        InitializingManagersAndControllers = 3,
        InitializingManagersAndControllersComplete = 4,
        PreLoadingAssets = 5,
        PreLoadingAssetsComplete = 6,
        NotifyingUserOfNoStorageFatalError = 7,
        NotifyingUserOfNoStorageFatalErrorComplete = 8,
        LoadingNextScene = 9,
    };

    // Shared with the waiting routines, which set the next state.
    struct PreLoadingStateWrapper {
        PreLoadingState mPreLoadingState = PreLoadingState::PreLoadingStarting;
    };

    // The labels are wired by the scene's builder; any of them may be absent and is then skipped.
    Ref<Text> mStatusReadoutText;
    Ref<Text> mVersionText;
    Ref<Text> mCopyrightText;

    PreLoadingState GetPreLoadingState() const { return mPreLoadingStateWrapper->mPreLoadingState; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void SetState(PreLoadingState state) { mPreLoadingStateWrapper->mPreLoadingState = state; }
    void SetStatusText(const std::string& text);
    Routine GatherPreLoadParameters();
    Routine PreLoadAssets();
    Routine NotifyUserOfNoStorage();

    std::shared_ptr<PreLoadingStateWrapper> mPreLoadingStateWrapper =
        std::make_shared<PreLoadingStateWrapper>();
    bool mRunningOnAndroid = false;
    bool mSeparatedOBB = false;
    Ref<ApplicationInitialization> mApplicationInitialization;
};

}  // namespace kelv
