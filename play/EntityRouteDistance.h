#pragma once
// One candidate of route assignment: a route, a player or ball, and the squared 2D distance from
// the entity to the route's start.

#include "play/EntityBase.h"

#include <cstdint>

namespace kelv {

class EntityBall;
class EntityPlayer;
class EntityRoute;

class EntityRouteDistance {
public:
    // The largest float: what a missing route or entity counts as.
    static constexpr float kMissingDistance = 3.4028235e38f;

    // The squared distance between the entity's 2D visual position and the route's starting position.
    static float CalculateDistance(const EntityRoute* route, const EntityPlayer* player);
    static float CalculateDistance(const EntityRoute* route, const EntityBall* ball);

    // Ascending distance; a missing other sorts after.
    int CompareTo(const EntityRouteDistance* other) const;

    EntityRoute* mRoute = nullptr;
    EntityBase* mEntity = nullptr;
    float mDistance = kMissingDistance;
    int32_t mUserData = 0;  // unused
};

}  // namespace kelv
