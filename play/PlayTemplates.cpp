/*
 * Registers builders for the route, trail and dais objects with the current engine under names
 * from ApplicationConstants. Each builder makes a controller root under the given parent, adds a
 * child that does the drawing, and stores a Ref to that child in the root's component. Nothing is
 * built at registration; the work happens when a builder is called, and the caller gets the root.
 */
#include "play/PlayTemplates.h"

#include "core/ApplicationConstants.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Engine.h"
#include "play/EntityDaisComponent.h"
#include "play/EntityRouteComponent.h"
#include "play/EntityTrailComponent.h"
#include "play/GameConstants.h"

namespace kelv {

void RegisterPlayTemplates() {
    Engine* engine = Engine::Current();
    if (!engine) return;
    engine->RegisterTemplate(std::string(ApplicationConstants::FullyQualifiedTemplateObjectRouteName),
                             [](Transform* parent) -> SceneObject* {
                                 SceneObject* root = SceneObject::Create("RouteController", parent);
                                 if (!root) return nullptr;
                                 SceneObject* line = SceneObject::Create("RouteLine", &root->GetTransform());
                                 auto* renderer = line->AddComponent<LineRenderer>();
                                 // Material::Create runs for every route built, not once at
                                 // registration.
                                 renderer->SetSharedMaterial(Material::Create("RouteLine", ShaderKind::Line));
                                 // The component sits on the root while the renderer sits on the
                                 // child; this Ref is the link between them.
                                 root->AddComponent<EntityRouteComponent>()->mRouteSceneObject =
                                     line->GetRef();
                                 return root;
                             });
    engine->RegisterTemplate(std::string(ApplicationConstants::FullyQualifiedTemplateObjectTrailName),
                             [](Transform* parent) -> SceneObject* {
                                 SceneObject* root = SceneObject::Create("TrailController", parent);
                                 if (!root) return nullptr;
                                 // Parented to the root, so the trail line moves and goes with its
                                 // controller.
                                 SceneObject* trail = SceneObject::Create("TrailLine", &root->GetTransform());
                                 auto* renderer = trail->AddComponent<TrailRenderer>();
                                 renderer->SetSharedMaterial(Material::Create("TrailLine", ShaderKind::Line));
                                 root->AddComponent<EntityTrailComponent>()->mTrailSceneObject =
                                     trail->GetRef();
                                 return root;
                             });
    engine->RegisterTemplate(std::string(ApplicationConstants::FullyQualifiedTemplateObjectDaisName),
                             [](Transform* parent) -> SceneObject* {
                                 SceneObject* root = SceneObject::Create("DaisController", parent);
                                 if (!root) return nullptr;
                                 // The shape comes from GameConstants::DaisModelType; the steps
                                 // below only flatten and recolour it.
                                 SceneObject* disc = Primitives::CreateObject(GameConstants::DaisModelType,
                                                                              &root->GetTransform());
                                 if (!disc) return nullptr;
                                 disc->SetName("Dais");
                                 // Squashes the shape to a hundredth of its height and keeps its
                                 // width and depth: a height of 2 becomes 0.02.
                                 disc->GetTransform().SetLocalScale(Vector3(1.f, 0.01f, 1.f));
                                 // A shape without a MeshRenderer is still used; it just gets no
                                 // Dais material.
                                 if (auto* renderer = disc->GetComponent<MeshRenderer>()) {
                                     renderer->SetSharedMaterial(Material::Create("Dais", ShaderKind::Unlit));
                                 }
                                 auto* dais = root->AddComponent<EntityDaisComponent>();
                                 // Both members refer to the same child, so moving or scaling
                                 // through one affects what the other sees.
                                 dais->mDaisSceneObject = disc->GetRef();
                                 dais->mDaisTransform = disc->GetRef();
                                 return root;
                             });
}

}  // namespace kelv
