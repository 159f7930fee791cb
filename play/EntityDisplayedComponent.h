/*
 * Declares the base that a ball or player component derives from: the derived class passes its
 * display settings to the constructor and supplies its record and route through two virtual
 * methods. The create methods fill a pair of references per child, one to the object and one to
 * its controller, which the configure, show and getter methods then read.
 */
#pragma once
// What balls and players share: the highlight disc, route line and trail children made from the
// display templates, and showing them in a colour.

#include "play/EntityBaseComponent.h"

namespace kelv {

class EntityBase;
class EntityDaisComponent;
class EntityRoute;
class EntityRouteComponent;
class EntityTrailComponent;

class EntityDisplayedComponent : public EntityBaseComponent {
public:
    // No member has a default, and a brace list fills them in this order, with the bool sitting
    // between the route and trail floats.
    struct DisplaySettings {
        float highlightHeightOffset;
        float routeWidth;
        float routeHeightOffset;
        bool partialRoute;
        float trailTimeToLive;
        float trailStartWidth;
        float trailEndWidth;
        float trailHeightOffset;
    };

    SceneObject* CreateSceneObjectHighlight();
    SceneObject* CreateSceneObjectRoute();
    SceneObject* CreateSceneObjectTrail();
    void ConfigureHighlight();
    void ConfigureRoute();
    void ConfigureTrail();
    void ShowHighlight(bool show);
    void ShowHighlight(bool show, const Color& color);
    void ShowRoute(bool show, const Color& color);
    void ShowTrail(bool show, const Color& color);
    void ClearTrail();

    // These getters give null until the matching create method has succeeded.
    SceneObject* GetHighlight() const { return mHighlight.Get(); }
    SceneObject* GetRouteObject() const { return mRoute.Get(); }
    SceneObject* GetTrail() const { return mTrail.Get(); }
    EntityDaisComponent* GetHighlightController() const { return mHighlightController.Get(); }
    EntityRouteComponent* GetRouteController() const { return mRouteController.Get(); }
    EntityTrailComponent* GetTrailController() const { return mTrailController.Get(); }

protected:
    explicit EntityDisplayedComponent(const DisplaySettings& settings) : mSettings(settings) {}
    // The bound record, and its route slot.
    virtual EntityBase* BoundEntity() const = 0;
    // May give null: route creation then gives the line an empty route of its own.
    virtual EntityRoute* BoundRoute() const = 0;

    Ref<SceneObject> mHighlight;
    Ref<EntityDaisComponent> mHighlightController;
    Ref<SceneObject> mRoute;
    Ref<EntityRouteComponent> mRouteController;
    Ref<SceneObject> mTrail;
    Ref<EntityTrailComponent> mTrailController;

private:
    void PlaceChild(SceneObject* child);
    DisplaySettings mSettings;
};

}  // namespace kelv
