/*
 * Pairs each scene name with the function that builds it, so that a later load by name finds its
 * builder.
 */
#include "app/AppScenes.h"

#include "core/ApplicationManager.h"
#include "core/Scenes.h"
#include "platform/scene/Engine.h"
#include "play/PlayTemplates.h"

namespace kelv {

void RegisterScenesAndTemplates(Engine& engine) {
    using Id = ApplicationManager::SceneIdentifierEnum;
    // main looks up the splash scene through this same function, so the registered and requested
    // names agree.
    const auto name = [](Id id) { return ApplicationManager::GetSceneNameFromIdentifier(id); };
    engine.RegisterScene(name(Id::SplashScene), Scenes::BuildSplashScene);
    engine.RegisterScene(name(Id::MainScene), Scenes::BuildEmptyScene);
    engine.RegisterScene(name(Id::ThreeDPlaybooksScene), Scenes::BuildEmptyScene);
    engine.RegisterScene(name(Id::ThreeDTechniquesScene), Scenes::BuildEmptyScene);
    // The route line, trail and highlight disc that every played entity instantiates.
    RegisterPlayTemplates();
}

}  // namespace kelv
