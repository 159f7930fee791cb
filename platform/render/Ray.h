#pragma once
// A half-line from an origin along a direction of unit length.

#include "platform/math/Math.h"

namespace kelv {

struct Ray {
    Vector3 origin{0.f};
    Vector3 direction{0.f, 0.f, 1.f};  // unit length, or zero for a ray that hits nothing

    Ray() = default;
    // The direction is normalised; a zero direction stays zero.
    Ray(const Vector3& origin_, const Vector3& direction_)
        : origin(origin_), direction(Normalized(direction_)) {}

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace kelv
