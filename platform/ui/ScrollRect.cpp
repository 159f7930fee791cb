/*
 * Turns a pointer drag into a new anchored position for the content. OnBeginDrag stores the
 * pointer in the view's local coordinates together with the content's position, and OnDrag
 * measures from that pair rather than from the last move, so rounding does not pile up and clamped
 * travel is not lost when the finger comes back. The result goes through ClampOffset when movement
 * is clamped, then to the virtual SetContentAnchoredPosition.
 */
#include "platform/ui/ScrollRect.h"

namespace kelv {

namespace {
// In screen pixels: a gap this small at an edge is taken as float rounding and left uncorrected.
constexpr float kClampTolerance = 0.001f;

// Screen pixels to the units of a rectangle scaled by `scale`; 0 where the scale is 0.
Vector2 ToUnits(const Vector2& pixels, const Vector2& scale) {
    return {scale.x != 0.f ? pixels.x / scale.x : 0.f, scale.y != 0.f ? pixels.y / scale.y : 0.f};
}
}  // namespace

RectTransform* ScrollRect::GetViewRect() const {
    if (RectTransform* viewport = mViewport.Get()) return viewport;
    return GetComponent<RectTransform>();
}

void ScrollRect::OnBeginDrag(const PointerEventData& event) {
    // Cleared first, so that when the checks below fail, OnDrag ignores the moves that follow
    // instead of using an old start.
    mDragging = false;
    const RectTransform* view = GetViewRect();
    const RectTransform* content = mContent.Get();
    // From where the finger went down, so the content stays under the finger from the first
    // move on instead of lagging by the drag threshold.
    if (!view || !content || !view->ScreenPointToLocalPoint(event.pressPosition, mPointerStart)) return;
    mContentStart = content->GetAnchoredPosition();
    mDragging = true;
}

void ScrollRect::OnDrag(const PointerEventData& event) {
    const RectTransform* view = GetViewRect();
    const RectTransform* content = mContent.Get();
    Vector2 local;
    if (!mDragging || !view || !content || !view->ScreenPointToLocalPoint(event.position, local)) return;
    // Goes by way of pixels because the view and the content's parent can have different scales:
    // 10 local units at view scale 2 are 20 pixels, which are 5 units under a parent of scale 4.
    const Vector2 pixels = (local - mPointerStart) * view->GetScreenScale();
    Vector2 position = mContentStart + ToUnits(pixels, content->GetParentScreenScale());
    const Vector2 current = content->GetAnchoredPosition();
    // A locked axis takes its current position before the clamp, so ClampOffset judges the place
    // the content would really have.
    if (!mHorizontal) position.x = current.x;
    if (!mVertical) position.y = current.y;
    if (mMovementType == MovementType::Clamped) position += ClampOffset(position);
    SetContentAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(const PointerEventData&) { mDragging = false; }

void ScrollRect::SetContentAnchoredPosition(const Vector2& position) {
    RectTransform* content = mContent.Get();
    if (!content) return;
    Vector2 target = position;
    const Vector2 current = content->GetAnchoredPosition();
    if (!mHorizontal) target.x = current.x;
    if (!mVertical) target.y = current.y;
    if (target != current) content->SetAnchoredPosition(target);
}

Vector2 ScrollRect::ClampOffset(const Vector2& position) const {
    const RectTransform* view = GetViewRect();
    const RectTransform* content = mContent.Get();
    if (!view || !content) return Vector2{0.f};
    const Vector2 parentScale = content->GetParentScreenScale();
    // The content's screen rectangle is measured where it is now; this shift carries it to where
    // `position` would put it, without moving anything.
    const Vector2 shift = (position - content->GetAnchoredPosition()) * parentScale;
    const Rect c = content->GetScreenRect();
    const Rect v = view->GetScreenRect();
    Vector2 contentMin = Vector2{c.x, c.y} + shift;
    Vector2 contentMax = contentMin + Vector2{c.width, c.height};
    const Vector2 viewMin{v.x, v.y};
    const Vector2 viewMax = viewMin + Vector2{v.width, v.height};
    const Vector2 pivot = content->GetPivot();

    Vector2 offset{0.f};
    for (int axis = 0; axis < 2; ++axis) {
        // Content smaller than the view counts as view-sized, grown about its pivot.
        const float excess = (viewMax[axis] - viewMin[axis]) - (contentMax[axis] - contentMin[axis]);
        // With a view of 0..100, content of 20..60 and pivot 0.5, the excess is 60 and the content
        // counts as -10..90. The offset is then 10, which leaves the real content centred at
        // 30..70.
        if (excess > 0.f) {
            contentMin[axis] -= excess * pivot[axis];
            contentMax[axis] += excess * (1.f - pivot[axis]);
        }
        // The content is at least view-sized by now, so a gap can open on one side only and one
        // correction closes it.
        if (contentMin[axis] > viewMin[axis] + kClampTolerance) {
            offset[axis] = viewMin[axis] - contentMin[axis];
        } else if (contentMax[axis] < viewMax[axis] - kClampTolerance) {
            offset[axis] = viewMax[axis] - contentMax[axis];
        }
    }
    return ToUnits(offset, parentScale);
}

}  // namespace kelv
