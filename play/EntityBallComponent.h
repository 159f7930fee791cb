#pragma once
// Poses a ball every frame from the play clock: along its route, or by its automatic events.

#include "play/EntityDisplayedComponent.h"

namespace kelv {

class EntityBall;

class EntityBallComponent : public EntityDisplayedComponent {
public:
    EntityBallComponent();
    explicit EntityBallComponent(EntityBall* ball);

    EntityBall* mEntityBall = nullptr;

    // After players, who may carry the ball.
    int ExecutionOrder() const override { return 110; }

protected:
    void Update() override;
    EntityBase* BoundEntity() const override;
    EntityRoute* BoundRoute() const override;
};

}  // namespace kelv
