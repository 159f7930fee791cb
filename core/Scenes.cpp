/*
 * Builds the splash scene in code: a canvas, a separate controller object and three labels under
 * the canvas, whose references are stored in the controller. MakeLabel does the shared label
 * set-up and gives back an empty reference when an object or component cannot be created.
 */
#include "core/Scenes.h"

#include "core/SplashSceneController.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace kelv {

namespace {

// A label stretched across the screen at the given height band, aligned inside it.
Ref<Text> MakeLabel(Transform& parent, const char* name, float fontSize, Vector2 anchorMin, Vector2 anchorMax,
                    TextAnchor alignment) {
    RectTransform* rect = RectTransform::CreateObject(name, &parent);
    if (!rect) return {};
    rect->SetAnchorMin(anchorMin);
    rect->SetAnchorMax(anchorMax);
    // The offsets are added to the anchored corners, so the positive minimum and the negative
    // maximum both pull the label inward: 24 units at the sides, 16 at top and bottom.
    rect->SetOffsetMin({24.f, 16.f});
    rect->SetOffsetMax({-24.f, -16.f});
    Text* text = rect->GetSceneObject().AddComponent<Text>();
    if (!text) return {};
    text->SetFontSize(fontSize);
    text->SetColor(Colors::White);
    text->SetAlignment(alignment);
    return text->GetRef<Text>();
}

}  // namespace

void Scenes::BuildSplashScene(Scene&) {
    RectTransform* canvasRect = RectTransform::CreateObject("Canvas");
    SceneObject* controllerObject = SceneObject::Create("SplashSceneController");
    if (!canvasRect || !controllerObject) return;
    SceneObject* canvas = &canvasRect->GetSceneObject();
    canvas->AddComponent<Canvas>();
    auto* controller = controllerObject->AddComponent<SplashSceneController>();
    if (!controller) return;
    controller->mStatusReadoutText = MakeLabel(canvas->GetTransform(), "StatusReadoutText", 28.f, {0.f, 0.4f},
                                               {1.f, 0.6f}, TextAnchor::MiddleCenter);
    // This label and the version label share the same band, the bottom 15% of the canvas; only
    // their left and right alignment keeps the two texts apart.
    controller->mCopyrightText = MakeLabel(canvas->GetTransform(), "CopyrightText", 16.f, {0.f, 0.f}, {1.f, 0.15f},
                                           TextAnchor::LowerLeft);
    controller->mVersionText = MakeLabel(canvas->GetTransform(), "VersionText", 16.f, {0.f, 0.f}, {1.f, 0.15f},
                                         TextAnchor::LowerRight);
}

void Scenes::BuildEmptyScene(Scene&) {}

}  // namespace kelv
