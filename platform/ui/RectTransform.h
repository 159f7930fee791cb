#pragma once
// RectTransform: where an interface object lies, as a rectangle placed in its parent's rectangle.
//
// The model (all in pixels; screen points have the origin at the bottom left, y up):
// - anchors (min, max) are fractions of the parent's rectangle; equal anchors pin the object to a
//   point, different ones stretch it with the parent;
// - the size is the parent's anchor span plus the size delta;
// - the pivot (fractions of the own rectangle) is the point that the anchored position places,
//   measured from the anchor reference point (the anchors' point at the pivot's fractions);
// - the object's Transform local scale (x and y) scales the rectangle about its pivot; the
//   Transform's position and rotation play no part.
// "Local" coordinates of an object are measured from its pivot, unscaled.
//
// The parent's rectangle is that of the nearest ancestor with a RectTransform; a root Canvas
// spans the screen; an ancestor with neither is passed through. Nothing is cached: every query
// walks up the parents, so a result is valid until the next change anywhere above.

#include "platform/math/Math.h"
#include "platform/render/Sprite.h"
#include "platform/scene/SceneObject.h"

#include <string>

namespace kelv {

class RectTransform : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    // A new object under `parent` (nullptr: a root) with a RectTransform; nullptr when the engine
    // refuses new objects.
    static RectTransform* CreateObject(const std::string& name, Transform* parent = nullptr);
    // The object's RectTransform, or nullptr.
    static RectTransform* Of(const SceneObject& object);

    // [SECTION] Placement
    const Vector2& GetAnchorMin() const { return mAnchorMin; }
    const Vector2& GetAnchorMax() const { return mAnchorMax; }
    void SetAnchorMin(const Vector2& anchor);
    void SetAnchorMax(const Vector2& anchor);
    const Vector2& GetPivot() const { return mPivot; }
    void SetPivot(const Vector2& pivot);
    const Vector2& GetAnchoredPosition() const { return mAnchoredPosition; }
    void SetAnchoredPosition(const Vector2& position);
    const Vector2& GetSizeDelta() const { return mSizeDelta; }
    void SetSizeDelta(const Vector2& size);
    // The rectangle's corners as offsets from the anchors' corners (lower left, upper right).
    Vector2 GetOffsetMin() const;
    Vector2 GetOffsetMax() const;
    void SetOffsetMin(const Vector2& offset);
    void SetOffsetMax(const Vector2& offset);
    // Makes the rectangle `size` long along `axis`, keeping anchors and pivot.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // The Transform's local scale (x, y).
    Vector2 GetLocalScale() const;
    void SetLocalScale(const Vector2& scale);

    // [SECTION] Computed rectangles
    // In local coordinates: x, y of the lower-left corner relative to the pivot, and the size.
    Rect GetRect() const;
    float GetWidth() const { return GetRect().width; }
    float GetHeight() const { return GetRect().height; }
    // On the screen, scaled (a negative scale mirrors; the rectangle still has a positive size).
    Rect GetScreenRect() const;
    // The screen point of the pivot, and the scale from local units to screen pixels.
    Vector2 GetScreenPivot() const;
    Vector2 GetScreenScale() const;
    // The parent rectangle's scale to screen pixels: what one unit of the anchored position is.
    Vector2 GetParentScreenScale() const;
    bool ContainsScreenPoint(const Vector2& screenPoint) const;
    // The point in local coordinates; false (and `local` untouched) when a scale of 0 makes it
    // unanswerable.
    bool ScreenPointToLocalPoint(const Vector2& screenPoint, Vector2& local) const;
    Vector2 LocalPointToScreenPoint(const Vector2& local) const;

    // [SECTION] Layout
    // Asks for this rectangle to be laid out again in the next layout pass (at the end of the
    // frame). Every pass places every layout group, so the mark is a promise that holds anyway;
    // the pass clears it, so a caller can see that the pass has run.
    void MarkForLayoutRebuild();
    bool IsMarkedForLayoutRebuild() const { return mMarkedForRebuild; }
    void ClearLayoutRebuildMark() { mMarkedForRebuild = false; }

private:
    // Where local coordinates of a rectangle land on the screen.
    struct Space {
        Vector2 origin{0.f};  // screen point of local (0, 0)
        Vector2 scale{1.f};
        Rect rect;  // local
    };
    Space ComputeSpace() const;
    static Space ParentSpace(const SceneObject& object);
    static Space ScreenSpace();
    Vector2 ParentSize() const;

    Vector2 mAnchorMin{0.5f, 0.5f};
    Vector2 mAnchorMax{0.5f, 0.5f};
    Vector2 mPivot{0.5f, 0.5f};
    Vector2 mAnchoredPosition{0.f};
    Vector2 mSizeDelta{100.f, 100.f};
    bool mMarkedForRebuild = false;
};

}  // namespace kelv
