#include "platform/physics/Collider2D.h"

#include <cmath>

namespace kelv {

bool Collider2D::OverlapPoint(const Vector2& worldPoint) const {
    // The x-y part of the object's matrix: two columns and the translation.
    const Matrix4 m = GetTransform().GetLocalToWorldMatrix();
    const glm::mat2 linear{Vector2(m[0]), Vector2(m[1])};
    const float det = glm::determinant(linear);
    if (!(std::fabs(det) > 1e-12f)) return false;  // flattened to a line
    const Vector2 local = glm::inverse(linear) * (worldPoint - Vector2(m[3]));
    return ContainsLocal(local - mOffset);
}

bool BoxCollider2D::ContainsLocal(const Vector2& p) const {
    const Vector2 half = mSize * 0.5f;
    return std::fabs(p.x) <= half.x && std::fabs(p.y) <= half.y;
}

}  // namespace kelv
