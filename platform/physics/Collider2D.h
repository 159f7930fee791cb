#pragma once
// 2D colliders: shapes in the x-y plane of their object, for point tests (the scratchpad's work
// area). Only the object's x-y placement counts: its position's x and y, its turn about z and its
// scale in x and y; z is ignored, as 2D physics does.

#include "platform/math/Math.h"
#include "platform/scene/SceneObject.h"

namespace kelv {

class Collider2D : public Component {
public:
    const Vector2& GetOffset() const { return mOffset; }
    void SetOffset(const Vector2& offset) { mOffset = offset; }
    // Whether the world point (x, y) lies in the shape, edge included. Layers and the enabled flag
    // do not matter here.
    bool OverlapPoint(const Vector2& worldPoint) const;

protected:
    // The point in the shape's own space (offset already taken off).
    virtual bool ContainsLocal(const Vector2& point) const = 0;

private:
    Vector2 mOffset{0.f};
};

class BoxCollider2D : public Collider2D {
public:
    const Vector2& GetSize() const { return mSize; }
    // Negative sizes count as their absolute value.
    void SetSize(const Vector2& size) { mSize = glm::abs(size); }

protected:
    bool ContainsLocal(const Vector2& point) const override;

private:
    Vector2 mSize{1.f};
};

}  // namespace kelv
