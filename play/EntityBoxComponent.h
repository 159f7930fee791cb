#pragma once
// The field box of the play, placed once at the world origin.

#include "play/EntityBaseComponent.h"

namespace kelv {

class EntityBox;

class EntityBoxComponent : public EntityBaseComponent {
public:
    EntityBoxComponent() = default;
    explicit EntityBoxComponent(EntityBox* box) : mEntityBox(box) {}
    void PlaceBox();
    EntityBox* mEntityBox = nullptr;
    bool IsPlaced() const { return mBoxIsPlaced; }

protected:
    void Start() override { PlaceBox(); }
    void Update() override;

private:
    bool mBoxIsPlaced = false;
};

}  // namespace kelv
