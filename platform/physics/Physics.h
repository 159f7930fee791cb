#pragma once
// Ray casts against every 3D collider of the loaded scenes that is enabled, on an active object and
// on a layer of the mask. The nearest hit wins; among equally near hits, the collider made first.
// Results point at live colliders and are valid until the end of the frame.

#include "platform/physics/Collider.h"
#include "platform/render/Layers.h"

#include <vector>

namespace kelv {

namespace Physics {
// False for no hit within `maxDistance`, or a ray without direction.
bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = Collider::kInfinity,
             LayerMask layerMask = Layers::kDefaultRaycastLayers);
bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit,
             float maxDistance = Collider::kInfinity, LayerMask layerMask = Layers::kDefaultRaycastLayers);
// Every hit, nearest first (one per collider).
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = Collider::kInfinity,
                                   LayerMask layerMask = Layers::kDefaultRaycastLayers);
}  // namespace Physics

}  // namespace kelv
