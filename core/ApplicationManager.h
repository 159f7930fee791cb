#pragma once
// ApplicationManager: switches scenes by identifier or name, hands a SceneParameters record from
// the scene that asks for a switch to the scene that is loaded, and selects the server
// environment. One instance for the whole run, kept across scene loads (start-up position 0).

#include <memory>
#include <string>

#include "core/InitializationStep.h"
#include "core/SceneParameters.h"
#include "core/Singleton.h"

namespace kelv {

class ApplicationManager : public Singleton<ApplicationManager> {
public:
    enum class SceneIdentifierEnum {
        MainScene = 0,
        SplashScene = 1,
        ThreeDPlaybooksScene = 2,
        ThreeDTechniquesScene = 3,
        Unknown = 4,  // stays last
    };

    // The idle sign-out check's gate; not the sequencer's enumeration of the same name.
    enum class InitializationStateEnum {
        Initializing = 0,
        Initialized = 1,
        Waiting = 2,
        Unknown = 3,  // stays last
    };

    // [SECTION] Scene switching. A load replaces the current scene at the end of this frame; every
    // object not kept across scene loads ends with it. A scene that is not defined is not loaded,
    // nothing is reported and the caller's scene stays.
    // Forgets the stored scene parameters.
    void LoadScene(SceneIdentifierEnum identifier);
    void LoadScene(const std::string& sceneName);
    // Stores `parameters` for the new scene (nullptr stores nothing).
    void LoadSceneWithParameters(SceneIdentifierEnum identifier, std::shared_ptr<SceneParameters> parameters);
    void LoadSceneWithParameters(const std::string& sceneName, std::shared_ptr<SceneParameters> parameters);
    // The record of the last LoadSceneWithParameters, or nullptr after a plain LoadScene. Kept
    // until the next load; the new scene's controller tests its type.
    const std::shared_ptr<SceneParameters>& GetSceneParameters() const { return mSceneParameters; }

    // The scene's name; empty text for any value outside MainScene..ThreeDTechniquesScene.
    static std::string GetSceneNameFromIdentifier(SceneIdentifierEnum identifier);
    // Exact, case-sensitive match; any other text gives Unknown.
    static SceneIdentifierEnum GetSceneIdentifierFromName(const std::string& sceneName);
    static bool IsSceneDefined(const std::string& sceneName);
    static bool IsSceneDefined(SceneIdentifierEnum identifier);

    // [SECTION] Server environment (URIManager's mode).
    void SetInProductionMode();
    void SetInDevelopmentMode();
    void SetInTestMode();
    bool IsInProductionMode() const;
    bool IsInDevelopmentMode() const;
    bool IsInTestMode() const;

    // The base hook, then the production environment: every run starts there.
    void CompleteInitialization() override;

protected:
    void Update() override;

private:
    // Returns true when the engine took the load.
    bool ReplaceScene(SceneIdentifierEnum identifier);

    std::shared_ptr<SceneParameters> mSceneParameters;
    float mCheckForUserTimeoutInSeconds = 0.f;
    // Waiting from the start and never changed: the idle sign-out check stays closed.
    static inline InitializationStateEnum mInitializationState = InitializationStateEnum::Waiting;
};

class ApplicationManagerInitializationStep : public SingletonInitializationStep<ApplicationManager> {
public:
    ApplicationManagerInitializationStep()
        : SingletonInitializationStep("ApplicationManagerInitializationStep",
                                      InitializationStepEnum::ApplicationManager) {}
};

}  // namespace kelv
