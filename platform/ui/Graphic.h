#pragma once
// Graphic: what an interface object shows (a text, an image), with a colour, and whether a press
// can land on it. A press lands on the top-most graphic under the pointer that is a raycast
// target (transparency does not matter), and from there goes to the nearest object at or above
// it that handles it (see EventSystem).

#include "platform/math/Math.h"
#include "platform/scene/SceneObject.h"

namespace kelv {

class Canvas;
class RectTransform;

class Graphic : public Component {
public:
    // RGBA; the alpha is the opacity.
    const Color& GetColor() const { return mColor; }
    void SetColor(const Color& color) { mColor = color; }
    // Only the alpha; the colour stays.
    void SetAlpha(float alpha) { mColor.a = alpha; }

    bool IsRaycastTarget() const { return mRaycastTarget; }
    void SetRaycastTarget(bool target) { mRaycastTarget = target; }

    RectTransform* GetRectTransform() const;
    Canvas* GetCanvas() const;

    // Whether a press at the screen point lands here: inside the rectangle and inside every
    // RectMask above. Raycast-target and activity are the caller's to check.
    virtual bool IsHitAt(const Vector2& screenPoint) const;

protected:
    // Inside every RectMask at or above this object.
    bool IsInsideMasks(const Vector2& screenPoint) const;

    Color mColor = Colors::White;
    bool mRaycastTarget = true;
};

}  // namespace kelv
