#pragma once
// A static model of the sport placed once at the world origin; no part of the app attaches it.

#include "play/EntityBaseComponent.h"

namespace kelv {

class EntityProp;

class EntityStaticModelComponent : public EntityBaseComponent {
public:
    EntityStaticModelComponent() = default;
    explicit EntityStaticModelComponent(EntityProp* model) : mEntityStaticModel(model) {}
    void PlaceStaticModel();
    EntityProp* mEntityStaticModel = nullptr;

protected:
    void Start() override { PlaceStaticModel(); }
    void Update() override;

private:
    bool mStaticModelIsPlaced = false;
};

}  // namespace kelv
