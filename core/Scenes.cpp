#include "core/Scenes.h"

#include "core/SplashSceneController.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Text.h"

namespace kelv {

namespace {

Ref<Text> MakeLabel(Transform& parent, const char* name, float fontSize) {
    SceneObject* object = SceneObject::Create(name, &parent);
    if (!object) return {};
    Text* text = object->AddComponent<Text>();
    if (!text) return {};
    text->SetFontSize(fontSize);
    text->SetColor(Colors::White);
    return text->GetRef<Text>();
}

}  // namespace

void Scenes::BuildSplashScene(Scene&) {
    SceneObject* canvas = SceneObject::Create("Canvas");
    SceneObject* controllerObject = SceneObject::Create("SplashSceneController");
    if (!canvas || !controllerObject) return;
    auto* controller = controllerObject->AddComponent<SplashSceneController>();
    if (!controller) return;
    controller->mStatusReadoutText = MakeLabel(canvas->GetTransform(), "StatusReadoutText", 28.f);
    controller->mCopyrightText = MakeLabel(canvas->GetTransform(), "CopyrightText", 16.f);
    controller->mVersionText = MakeLabel(canvas->GetTransform(), "VersionText", 16.f);
}

void Scenes::BuildEmptyScene(Scene&) {}

}  // namespace kelv
