#pragma once
// Point tests against every 2D collider of the loaded scenes that is enabled, on an active object
// and on a layer of the mask. Results are valid until the end of the frame.

#include "platform/physics/Collider2D.h"
#include "platform/render/Layers.h"

#include <vector>

namespace kelv::Physics2D {

// The first collider (in creation order) holding the point, or nullptr.
Collider2D* OverlapPoint(const Vector2& point, LayerMask layerMask = Layers::kDefaultRaycastLayers);
std::vector<Collider2D*> OverlapPointAll(const Vector2& point,
                                         LayerMask layerMask = Layers::kDefaultRaycastLayers);

}  // namespace kelv::Physics2D
