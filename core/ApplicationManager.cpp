/*
 * Maps scene identifiers to names and back, asks the engine to switch scenes and keeps the
 * parameter record for the scene being loaded. The public load methods check the identifier, go
 * through ReplaceScene and touch the stored record only when the engine has accepted the load. The
 * server environment is not stored here but read from and written to URIManager.
 */
#include "core/ApplicationManager.h"

#include "core/ApplicationConstants.h"
#include "core/URIManager.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

namespace kelv {

namespace {

using SceneId = ApplicationManager::SceneIdentifierEnum;

}  // namespace

std::string ApplicationManager::GetSceneNameFromIdentifier(SceneIdentifierEnum identifier) {
    // Without a default label, compilers that check switches can warn when a new identifier has no
    // case. Unknown and values cast from outside the enumeration end at the empty return.
    switch (identifier) {
        case SceneId::MainScene:
            return std::string(ApplicationConstants::MainSceneName);
        case SceneId::SplashScene:
            return std::string(ApplicationConstants::SplashSceneName);
        case SceneId::ThreeDPlaybooksScene:
            return std::string(ApplicationConstants::ThreeDPlaybooksSceneName);
        case SceneId::ThreeDTechniquesScene:
            return std::string(ApplicationConstants::ThreeDTechniquesSceneName);
        case SceneId::Unknown:
            break;
    }
    return {};
}

ApplicationManager::SceneIdentifierEnum ApplicationManager::GetSceneIdentifierFromName(
    const std::string& sceneName) {
    // Compares against the names given by GetSceneNameFromIdentifier, so both directions share one
    // mapping. A new scene must be added to this list too, or its name will give Unknown.
    for (SceneId id : {SceneId::MainScene, SceneId::SplashScene, SceneId::ThreeDPlaybooksScene,
                       SceneId::ThreeDTechniquesScene}) {
        if (sceneName == GetSceneNameFromIdentifier(id)) return id;
    }
    return SceneId::Unknown;
}

bool ApplicationManager::IsSceneDefined(const std::string& sceneName) {
    return GetSceneIdentifierFromName(sceneName) != SceneId::Unknown;
}

bool ApplicationManager::IsSceneDefined(SceneIdentifierEnum identifier) {
    const int value = static_cast<int>(identifier);
    // The bounds are MainScene (0) and ThreeDTechniquesScene (3), so Unknown (4) is rejected. A
    // further scene means raising the upper bound.
    return value >= 0 && value <= 3;
}

bool ApplicationManager::ReplaceScene(SceneIdentifierEnum identifier) {
    Engine* engine = Engine::Current();
    const std::string name = GetSceneNameFromIdentifier(identifier);
    // The null test comes first, so LoadScene is called only on an existing engine.
    if (!engine || !engine->LoadScene(name)) {
        // Defined but not registered with the engine, or the app is quitting.
        Log::Error(Format("ApplicationManager.LoadScene: scene [{0}] cannot be loaded", name));
        return false;
    }
    return true;
}

void ApplicationManager::LoadScene(SceneIdentifierEnum identifier) {
    if (!IsSceneDefined(identifier)) return;
    // A refused load leaves the current scene's record in place.
    if (ReplaceScene(identifier)) mSceneParameters.reset();
}

void ApplicationManager::LoadScene(const std::string& sceneName) {
    // A name that matches no scene becomes Unknown, which the overload above turns away.
    LoadScene(GetSceneIdentifierFromName(sceneName));
}

void ApplicationManager::LoadSceneWithParameters(SceneIdentifierEnum identifier,
                                                 std::shared_ptr<SceneParameters> parameters) {
    if (!IsSceneDefined(identifier)) return;
    // Stored only once the load is accepted. Otherwise the previous record stays and the one
    // passed in is released.
    if (ReplaceScene(identifier)) mSceneParameters = std::move(parameters);
}

void ApplicationManager::LoadSceneWithParameters(const std::string& sceneName,
                                                 std::shared_ptr<SceneParameters> parameters) {
    LoadSceneWithParameters(GetSceneIdentifierFromName(sceneName), std::move(parameters));
}

void ApplicationManager::SetInProductionMode() {
    // The mode is held by URIManager, so the setters and the queries below cannot disagree through
    // a second copy.
    URIManager::SetMode(URIManager::URIManagerModeEnum::Production);
}
void ApplicationManager::SetInDevelopmentMode() {
    URIManager::SetMode(URIManager::URIManagerModeEnum::Development);
}
void ApplicationManager::SetInTestMode() { URIManager::SetMode(URIManager::URIManagerModeEnum::Test); }
bool ApplicationManager::IsInProductionMode() const {
    return URIManager::GetMode() == URIManager::URIManagerModeEnum::Production;
}
bool ApplicationManager::IsInDevelopmentMode() const {
    return URIManager::GetMode() == URIManager::URIManagerModeEnum::Development;
}
bool ApplicationManager::IsInTestMode() const {
    return URIManager::GetMode() == URIManager::URIManagerModeEnum::Test;
}

void ApplicationManager::CompleteInitialization() {
    Singleton::CompleteInitialization();
    // Runs after the base hook and replaces any environment that was chosen before this point.
    SetInProductionMode();
}

void ApplicationManager::Update() {
    // The idle sign-out check (every ApplicationManagerCheckForUserTimeoutInSeconds, a timed-out
    // user is signed out and the main scene loaded) stays closed in this app: nothing leaves
    // Waiting.
    if (mInitializationState == InitializationStateEnum::Waiting) return;
    mCheckForUserTimeoutInSeconds -= Time::DeltaTime();
    if (mCheckForUserTimeoutInSeconds > 0.f) return;
    mCheckForUserTimeoutInSeconds = ApplicationConstants::ApplicationManagerCheckForUserTimeoutInSeconds;
    // The sign-out of a timed-out user would go here, once the gate is opened.
}

}  // namespace kelv
