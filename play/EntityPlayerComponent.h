#pragma once
// Poses a player every frame from the play clock: along its route, turned to its heading, with the
// model the route names for the moment (swapped through the model pools).

#include "play/EntityDisplayedComponent.h"

#include <string>

namespace kelv {

class EntityPlayer;

class EntityPlayerComponent : public EntityDisplayedComponent {
public:
    EntityPlayerComponent();
    explicit EntityPlayerComponent(EntityPlayer* player);

    EntityPlayer* mEntityPlayer = nullptr;
    const std::string& CurrentModelName() const { return mCurrentModelName; }

    int ExecutionOrder() const override { return 100; }

protected:
    void Start() override;
    void Update() override;
    EntityBase* BoundEntity() const override;
    EntityRoute* BoundRoute() const override;

private:
    void SwapModel(const std::string& modelName, bool nameJustTakenOver);

    std::string mCurrentModelName;
    bool mInitialBrandingApplied = false;
};

}  // namespace kelv
