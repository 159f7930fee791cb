/*
 * Decides whether a screen point lands on a graphic, by testing its own rectangle first and then
 * walking up the parents for masks that cut the point off.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"

namespace kelv {

RectTransform* Graphic::GetRectTransform() const { return GetComponent<RectTransform>(); }

Canvas* Graphic::GetCanvas() const { return Canvas::RootCanvasOf(GetSceneObject()); }

bool Graphic::IsInsideMasks(const Vector2& screenPoint) const {
    for (const Transform* t = &GetTransform(); t; t = t->GetParent()) {
        const SceneObject& object = t->GetSceneObject();
        const RectMask* mask = object.GetComponent<RectMask>();
        // The walk starts at the graphic's own object, so a mask there clips it too, while a
        // disabled mask clips nothing.
        if (!mask || !mask->IsEnabled()) continue;
        const RectTransform* rect = RectTransform::Of(object);
        if (rect && !rect->ContainsScreenPoint(screenPoint)) return false;
    }
    return true;
}

bool Graphic::IsHitAt(const Vector2& screenPoint) const {
    const RectTransform* rect = GetRectTransform();
    return rect && rect->ContainsScreenPoint(screenPoint) && IsInsideMasks(screenPoint);
}

}  // namespace kelv
