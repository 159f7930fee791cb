#pragma once
// A capsule in its object's space: a segment along one axis with a radius around it (radius 0.5,
// height 2 end to end, along y unless set). The height follows the scale of its axis, the radius
// the larger scale of the other two.

#include "platform/physics/Collider.h"

namespace kelv {

class CapsuleCollider : public Collider {
public:
    enum class Direction { X = 0, Y = 1, Z = 2 };

    const Vector3& GetCenter() const { return mCenter; }
    void SetCenter(const Vector3& center) { mCenter = center; }
    float GetRadius() const { return mRadius; }
    void SetRadius(float radius);
    // From the end of one cap to the end of the other.
    float GetHeight() const { return mHeight; }
    void SetHeight(float height);
    Direction GetDirection() const { return mDirection; }
    void SetDirection(Direction direction) { mDirection = direction; }

    // The segment's ends and the radius, in world space.
    void GetWorldShape(Vector3& a, Vector3& b, float& radius) const;
    Bounds GetBounds() const override;

protected:
    bool Intersect(const Ray& ray, RaycastHit& hit) const override;

private:
    Vector3 mCenter{0.f};
    float mRadius = 0.5f;
    float mHeight = 2.f;
    Direction mDirection = Direction::Y;
};

}  // namespace kelv
