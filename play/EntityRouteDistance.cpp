/*
 * Measures how far a player or ball stands from a route's start and orders such candidates nearest
 * first.
 */
#include "play/EntityRouteDistance.h"

#include "play/EntityBall.h"
#include "play/EntityPlayer.h"
#include "play/EntityRoute.h"

namespace kelv {

namespace {

// Skips the square root, which would not change the order: (3, 4) against (0, 0) gives 9 + 16 =
// 25, not 5.
float SquaredDistance(const Vector2& a, const Vector2& b) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

float EntityRouteDistance::CalculateDistance(const EntityRoute* route, const EntityPlayer* player) {
    // The largest float makes an incomplete pair sort behind nearer ones.
    if (!route || !player) return kMissingDistance;
    return SquaredDistance(player->m2DVisualPosition, route->GetStartingPosition());
}

float EntityRouteDistance::CalculateDistance(const EntityRoute* route, const EntityBall* ball) {
    if (!route || !ball) return kMissingDistance;
    return SquaredDistance(ball->m2DVisualPosition, route->GetStartingPosition());
}

int EntityRouteDistance::CompareTo(const EntityRouteDistance* other) const {
    if (!other) return -1;
    if (mDistance < other->mDistance) return -1;
    if (mDistance > other->mDistance) return 1;
    return 0;
}

}  // namespace kelv
