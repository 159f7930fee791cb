#pragma once
// A prop of the play (also the static models and the field object carry one), placed once.

#include "play/EntityBaseComponent.h"

namespace kelv {

class EntityProp;

class EntityPropComponent : public EntityBaseComponent {
public:
    EntityPropComponent() = default;
    explicit EntityPropComponent(EntityProp* prop) : mEntityProp(prop) {}
    void PlaceProp();
    EntityProp* mEntityProp = nullptr;
    bool IsPlaced() const { return mPropIsPlaced; }

protected:
    void Start() override { PlaceProp(); }
    void Update() override;

private:
    bool mPropIsPlaced = false;
};

}  // namespace kelv
