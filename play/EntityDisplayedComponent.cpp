/*
 * Builds a highlight disc, a route line and a trail as child objects from templates, then shows,
 * hides and colours them through their controllers. Each create method makes its child once,
 * applies the settings on that first call only, parents the child to this object and leaves it
 * hidden until a show method turns it on. The configure, show and clear methods do nothing while
 * the matching controller is missing, so the create call has to come first for them to have an
 * effect.
 */
#include "play/EntityDisplayedComponent.h"

#include "core/ApplicationConstants.h"
#include "platform/log/Log.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Engine.h"
#include "play/EntityDaisComponent.h"
#include "play/EntityRoute.h"
#include "play/EntityRouteComponent.h"
#include "play/EntityTrailComponent.h"
#include "play/GameConstants.h"

namespace kelv {

namespace {
// Fills both references together: a child that still exists is reused and its controller returned,
// so repeated calls make no second object. Null comes back when there is no engine, the template
// cannot be instantiated or the object has no C. In that last case the child reference is set all
// the same, so later calls return null without instantiating again.
template <class C>
C* MakeChild(std::string_view templatePath, std::string_view name, Ref<SceneObject>& child,
             Ref<C>& controller) {
    if (SceneObject* existing = child.Get()) {
        (void)existing;
        return controller.Get();
    }
    Engine* engine = Engine::Current();
    SceneObject* object = engine ? engine->Instantiate(std::string(templatePath)) : nullptr;
    if (!object) {
        Log::Error(Format("[EntityDisplayedComponent] Unable to instantiate template [{0}]", templatePath));
        return nullptr;
    }
    object->SetName(std::string(name));
    child = object->GetRef();
    C* component = object->GetComponent<C>();
    controller = component ? component->template GetRef<C>() : Ref<C>();
    return component;
}
}  // namespace

void EntityDisplayedComponent::PlaceChild(SceneObject* child) {
    if (!child) return;
    child->GetTransform().SetParent(&GetTransform(), false);
    child->SetActive(true);
}

SceneObject* EntityDisplayedComponent::CreateSceneObjectHighlight() {
    // Read before MakeChild fills the reference. Read afterwards, a new child would look like an
    // old one and the settings would not be applied.
    const bool made = !mHighlight;
    EntityDaisComponent* dais =
        MakeChild(ApplicationConstants::FullyQualifiedTemplateObjectDaisName,
                  ApplicationConstants::DefaultHighlightName, mHighlight, mHighlightController);
    if (made && dais) ConfigureHighlight();
    PlaceChild(mHighlight.Get());
    if (dais) dais->ShowDais(false);
    return mHighlight.Get();
}

SceneObject* EntityDisplayedComponent::CreateSceneObjectRoute() {
    const bool made = !mRoute;
    EntityRouteComponent* route = MakeChild(ApplicationConstants::FullyQualifiedTemplateObjectRouteName,
                                            ApplicationConstants::DefaultRouteName, mRoute, mRouteController);
    if (made && route) {
        ConfigureRoute();
        if (EntityBase* entity = BoundEntity()) {
            // SetRoute gets a plain pointer and AdoptRoute an owning one, so only the empty route
            // passes its ownership to the line.
            if (EntityRoute* own = BoundRoute()) {
                route->SetRoute(own);
            } else {
                // The empty route stays with the line: giving it to the entity would make the
                // entity sample an empty route and stand at the play's origin.
                auto empty = EntityRoute::CreateEmpty();
                empty->SetRoutedEntity(entity);
                route->AdoptRoute(std::move(empty));
            }
            // Runs after the route is set, and only on the first creation with an entity bound; a
            // later call reuses the child without building the line again.
            route->BuildThreeDRoute();
        }
    }
    PlaceChild(mRoute.Get());
    // Hides on repeated calls too: calling create while the route is showing turns it off.
    if (route) route->ShowRoute(false);
    return mRoute.Get();
}

SceneObject* EntityDisplayedComponent::CreateSceneObjectTrail() {
    const bool made = !mTrail;
    EntityTrailComponent* trail = MakeChild(ApplicationConstants::FullyQualifiedTemplateObjectTrailName,
                                            ApplicationConstants::DefaultTrailName, mTrail, mTrailController);
    if (made && trail) ConfigureTrail();
    PlaceChild(mTrail.Get());
    if (trail) trail->ShowTrail(false);
    return mTrail.Get();
}

void EntityDisplayedComponent::ConfigureHighlight() {
    if (EntityDaisComponent* dais = mHighlightController.Get())
        dais->SetDaisHeightOffset(mSettings.highlightHeightOffset);
}

void EntityDisplayedComponent::ConfigureRoute() {
    EntityRouteComponent* route = mRouteController.Get();
    if (!route) return;
    route->SetRouteWidth(mSettings.routeWidth);
    route->SetRouteHeightOffset(mSettings.routeHeightOffset);
    // Partial mode is only switched on here; with partialRoute false the controller keeps the mode
    // it already has.
    if (mSettings.partialRoute) route->SetRouteModePartial(1, 2);
}

void EntityDisplayedComponent::ConfigureTrail() {
    EntityTrailComponent* trail = mTrailController.Get();
    if (!trail) return;
    trail->SetTrailTimeToLive(mSettings.trailTimeToLive);
    trail->SetTrailWidth(mSettings.trailStartWidth, mSettings.trailEndWidth);
    trail->SetTrailHeightOffset(mSettings.trailHeightOffset);
}

void EntityDisplayedComponent::ShowHighlight(bool show) {
    if (EntityDaisComponent* dais = mHighlightController.Get()) dais->ShowDais(show);
}

// The colour is passed on even when show is false, so hiding a disc also changes its colour.
void EntityDisplayedComponent::ShowHighlight(bool show, const Color& color) {
    EntityDaisComponent* dais = mHighlightController.Get();
    if (!dais) return;
    dais->ShowDais(show);
    dais->SetDaisColor(color);
}

void EntityDisplayedComponent::ShowRoute(bool show, const Color& color) {
    EntityRouteComponent* route = mRouteController.Get();
    if (!route) return;
    route->ShowRoute(show);
    route->SetRouteColor(color);
}

void EntityDisplayedComponent::ShowTrail(bool show, const Color& color) {
    EntityTrailComponent* trail = mTrailController.Get();
    if (!trail) return;
    trail->ShowTrail(show);
    trail->SetTrailColor(color);
}

void EntityDisplayedComponent::ClearTrail() {
    if (EntityTrailComponent* trail = mTrailController.Get()) trail->ClearTrail();
}

}  // namespace kelv
