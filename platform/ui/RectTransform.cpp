/*
 * Computes where a rectangle lies on the screen from its anchors, pivot, offsets and scale.
 * ComputeSpace is the core: it asks ParentSpace for the nearest enclosing space, which in turn
 * calls ComputeSpace on that ancestor, until a root canvas or the bare screen ends the recursion.
 * The size, screen rectangle, hit test and point conversions are all read from the resulting
 * origin, scale and local rectangle. The setters only store fields, so a change shows in the next
 * query without any refresh.
 */
#include "platform/ui/RectTransform.h"

#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace kelv {

namespace {
bool IsFinite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

// A root canvas spans the screen whatever its own fields say.
bool IsRootCanvasObject(const SceneObject& object) {
    const Canvas* canvas = object.GetComponent<Canvas>();
    return canvas && canvas->IsRootCanvas();
}
}  // namespace

RectTransform* RectTransform::CreateObject(const std::string& name, Transform* parent) {
    SceneObject* object = SceneObject::Create(name, parent);
    return object ? object->AddComponent<RectTransform>() : nullptr;
}

RectTransform* RectTransform::Of(const SceneObject& object) { return object.GetComponent<RectTransform>(); }

// ---------------------------------------------------------------------------------------------
// Placement

void RectTransform::SetAnchorMin(const Vector2& anchor) {
    // A value that is not finite is ignored and the old one kept, here and in the setters below;
    // otherwise it would spread to the rectangles of everything beneath this object.
    if (IsFinite(anchor)) mAnchorMin = anchor;
}
void RectTransform::SetAnchorMax(const Vector2& anchor) {
    if (IsFinite(anchor)) mAnchorMax = anchor;
}
void RectTransform::SetPivot(const Vector2& pivot) {
    if (IsFinite(pivot)) mPivot = pivot;
}
void RectTransform::SetAnchoredPosition(const Vector2& position) {
    if (IsFinite(position)) mAnchoredPosition = position;
}
void RectTransform::SetSizeDelta(const Vector2& size) {
    if (IsFinite(size)) mSizeDelta = size;
}

// With size delta 100, pivot 0.5 and anchored position 10, the offsets are -40 and 60.
Vector2 RectTransform::GetOffsetMin() const { return mAnchoredPosition - mSizeDelta * mPivot; }
Vector2 RectTransform::GetOffsetMax() const {
    return mAnchoredPosition + mSizeDelta * (Vector2{1.f} - mPivot);
}

void RectTransform::SetOffsetMin(const Vector2& offset) {
    if (!IsFinite(offset)) return;
    const Vector2 change = offset - GetOffsetMin();
    mSizeDelta -= change;
    // Moves the lower-left corner while the upper-right stays. From size 100, pivot 0.5 and
    // position 0, changing the offset from -50 to -30 gives size 80 and position 10, so the upper
    // offset is still 10 + 40 = 50.
    mAnchoredPosition += change * (Vector2{1.f} - mPivot);
}

void RectTransform::SetOffsetMax(const Vector2& offset) {
    if (!IsFinite(offset)) return;
    const Vector2 change = offset - GetOffsetMax();
    mSizeDelta += change;
    // The mirror case: the position shifts by the pivot's share of the change, which leaves the
    // lower-left corner where it was.
    mAnchoredPosition += change * mPivot;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    if (!std::isfinite(size)) return;
    const int i = static_cast<int>(axis);
    // Solves the size formula of ComputeSpace for the size delta: in a parent 400 wide with
    // anchors 0 and 1, a size of 300 needs a delta of -100.
    mSizeDelta[i] = size - ParentSize()[i] * (mAnchorMax[i] - mAnchorMin[i]);
}

Vector2 RectTransform::GetLocalScale() const {
    const Vector3& s = GetTransform().GetLocalScale();
    return {s.x, s.y};
}

void RectTransform::SetLocalScale(const Vector2& scale) {
    if (!IsFinite(scale)) return;
    const Vector3& s = GetTransform().GetLocalScale();
    GetTransform().SetLocalScale(Vector3{scale.x, scale.y, s.z});
}

// ---------------------------------------------------------------------------------------------
// Spaces

RectTransform::Space RectTransform::ScreenSpace() {
    const Vector2 screen = Canvas::GetScreenSize();
    return Space{Vector2{0.f}, Vector2{1.f}, Rect(0.f, 0.f, screen.x, screen.y)};
}

RectTransform::Space RectTransform::ParentSpace(const SceneObject& object) {
    for (const Transform* p = object.GetTransform().GetParent(); p; p = p->GetParent()) {
        const SceneObject& ancestor = p->GetSceneObject();
        // Tested before the canvas, so a root canvas that has a RectTransform answers through its
        // own ComputeSpace, with the origin at its pivot.
        if (const RectTransform* rect = Of(ancestor)) return rect->ComputeSpace();
        if (IsRootCanvasObject(ancestor)) return ScreenSpace();
    }
    return ScreenSpace();
}

Vector2 RectTransform::ParentSize() const {
    const Rect r = ParentSpace(GetSceneObject()).rect;
    return {r.width, r.height};
}

RectTransform::Space RectTransform::ComputeSpace() const {
    if (IsRootCanvasObject(GetSceneObject())) {
        const Vector2 screen = Canvas::GetScreenSize();
        // The origin sits at the pivot and the rectangle is shifted back by as much, so it still
        // starts at screen point 0: for a width of 800 and pivot 0.5, the origin is 400 and the
        // local x is -400.
        const Vector2 origin = mPivot * screen;
        return Space{origin, Vector2{1.f}, Rect(-origin.x, -origin.y, screen.x, screen.y)};
    }
    const Space parent = ParentSpace(GetSceneObject());
    const Vector2 parentMin{parent.rect.x, parent.rect.y};
    const Vector2 parentSize{parent.rect.width, parent.rect.height};
    const Vector2 size = parentSize * (mAnchorMax - mAnchorMin) + mSizeDelta;
    // The anchors are fractions measured from the parent's lower-left corner, but the result is
    // relative to the parent's pivot, hence parentMin. For a parent from -200 to 200, anchors 0.25
    // and 0.75 and pivot 0, the reference is -200 + 400 * 0.25 = -100.
    const Vector2 anchorReference =
        parentMin + parentSize * (mAnchorMin + (mAnchorMax - mAnchorMin) * mPivot);
    const Vector2 pivotInParent = anchorReference + mAnchoredPosition;

    Space space;
    // The pivot is placed with the parent's scale alone; the object's own scale applies only to
    // what is measured from its pivot, including its children.
    space.origin = parent.origin + parent.scale * pivotInParent;
    space.scale = parent.scale * GetLocalScale();
    space.rect = Rect(-mPivot.x * size.x, -mPivot.y * size.y, size.x, size.y);
    return space;
}

// ---------------------------------------------------------------------------------------------
// Computed rectangles

Rect RectTransform::GetRect() const { return ComputeSpace().rect; }

Rect RectTransform::GetScreenRect() const {
    const Space s = ComputeSpace();
    const Vector2 a = s.origin + s.scale * Vector2{s.rect.x, s.rect.y};
    const Vector2 b = s.origin + s.scale * Vector2{s.rect.x + s.rect.width, s.rect.y + s.rect.height};
    // A negative scale swaps the corners, so they are sorted to keep width and height from going
    // negative.
    const Vector2 lo = glm::min(a, b);
    const Vector2 hi = glm::max(a, b);
    return Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

Vector2 RectTransform::GetScreenPivot() const { return ComputeSpace().origin; }
Vector2 RectTransform::GetScreenScale() const { return ComputeSpace().scale; }
Vector2 RectTransform::GetParentScreenScale() const {
    // A root canvas ignores whatever lies above it, as in ComputeSpace, so no ancestor's scale may
    // count here.
    if (IsRootCanvasObject(GetSceneObject())) return Vector2{1.f};
    return ParentSpace(GetSceneObject()).scale;
}

bool RectTransform::ContainsScreenPoint(const Vector2& screenPoint) const {
    const Rect r = GetScreenRect();
    // All four edges count as inside, so two rectangles that share an edge both contain a point on
    // it.
    return screenPoint.x >= r.x && screenPoint.x <= r.x + r.width && screenPoint.y >= r.y &&
           screenPoint.y <= r.y + r.height;
}

bool RectTransform::ScreenPointToLocalPoint(const Vector2& screenPoint, Vector2& local) const {
    const Space s = ComputeSpace();
    if (s.scale.x == 0.f || s.scale.y == 0.f || !IsFinite(screenPoint)) return false;
    const Vector2 result = (screenPoint - s.origin) / s.scale;
    // A tiny scale can still overflow the division, so the result is checked as well before
    // `local` is written.
    if (!IsFinite(result)) return false;
    local = result;
    return true;
}

Vector2 RectTransform::LocalPointToScreenPoint(const Vector2& local) const {
    const Space s = ComputeSpace();
    return s.origin + s.scale * local;
}

// ---------------------------------------------------------------------------------------------
// Layout

void RectTransform::MarkForLayoutRebuild() { mMarkedForRebuild = true; }

}  // namespace kelv
