#pragma once
// A sphere in its object's space: centre and radius (0.5 unless set). Under a scale that differs
// per axis it stays a sphere, of the radius times the largest scale.

#include "platform/physics/Collider.h"

namespace kelv {

class SphereCollider : public Collider {
public:
    const Vector3& GetCenter() const { return mCenter; }
    void SetCenter(const Vector3& center) { mCenter = center; }
    float GetRadius() const { return mRadius; }
    // Negative radii count as their absolute value.
    void SetRadius(float radius);

    Vector3 GetWorldCenter() const;
    float GetWorldRadius() const;
    Bounds GetBounds() const override;

protected:
    bool Intersect(const Ray& ray, RaycastHit& hit) const override;

private:
    Vector3 mCenter{0.f};
    float mRadius = 0.5f;
};

}  // namespace kelv
