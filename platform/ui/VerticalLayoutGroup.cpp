/*
 * Walks the children once, with `top` holding the distance from the group's upper edge to the next
 * child. Children that are skipped take up neither height nor spacing.
 */
#include "platform/ui/VerticalLayoutGroup.h"

#include "platform/ui/RectTransform.h"

namespace kelv {

void VerticalLayoutGroup::SetLayout() {
    const RectTransform* own = RectTransform::Of(GetSceneObject());
    if (!own) return;
    const float width = own->GetRect().width;
    const Transform& transform = GetTransform();
    float top = mPadding.top;
    for (size_t i = 0; i < transform.GetChildCount(); ++i) {
        SceneObject& child = transform.GetChild(i)->GetSceneObject();
        RectTransform* rect = RectTransform::Of(child);
        if (!rect || child.IsDestroyed() || !child.IsActiveSelf()) continue;
        const Vector2 pivot = rect->GetPivot();
        // Read before the anchors change, because a stretched child's size depends on them.
        const float height = rect->GetRect().height;
        const float childWidth =
            mChildControlWidth ? width - mPadding.left - mPadding.right : rect->GetRect().width;
        // Pinned to the upper-left corner, so the placement does not depend on the group's size.
        rect->SetAnchorMin(Vector2{0.f, 1.f});
        rect->SetAnchorMax(Vector2{0.f, 1.f});
        rect->SetSizeDelta(Vector2{childWidth, height});
        // The position is that of the child's pivot, with y pointing up: top 10, height 40 and
        // pivot 0.5 give -10 - 20 = -30.
        rect->SetAnchoredPosition(
            Vector2{mPadding.left + pivot.x * childWidth, -top - (1.f - pivot.y) * height});
        top += height + mSpacing;
    }
}

}  // namespace kelv
