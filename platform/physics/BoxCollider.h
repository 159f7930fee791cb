#pragma once
// A box in its object's space: centre and size (1 x 1 x 1 at the origin unless set).

#include "platform/physics/Collider.h"

namespace kelv {

class BoxCollider : public Collider {
public:
    const Vector3& GetCenter() const { return mCenter; }
    void SetCenter(const Vector3& center) { mCenter = center; }
    const Vector3& GetSize() const { return mSize; }
    // Negative sizes count as their absolute value.
    void SetSize(const Vector3& size) { mSize = glm::abs(size); }

    Bounds GetBounds() const override;

protected:
    bool Intersect(const Ray& ray, RaycastHit& hit) const override;

private:
    Vector3 mCenter{0.f};
    Vector3 mSize{1.f};
};

}  // namespace kelv
