/*
 * Keeps the fill amount within 0 to 1 and works out, relative to the pivot, the rectangle an image
 * covers.
 */
#include "platform/ui/Image.h"

#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

namespace kelv {

void Image::SetFillAmount(float amount) {
    // A NaN would pass through std::clamp unchanged and then spoil every width computed from it.
    if (std::isnan(amount)) return;
    mFillAmount = std::clamp(amount, 0.f, 1.f);
}

Rect Image::GetDrawRect() const {
    const RectTransform* rectTransform = GetRectTransform();
    if (!rectTransform) return Rect();
    Rect r = rectTransform->GetRect();
    const std::shared_ptr<Sprite>& sprite = GetActiveSprite();
    if (mPreserveAspect && sprite && sprite->GetRect().height > 0.f && r.height > 0.f && r.width > 0.f) {
        const float spriteRatio = sprite->GetRect().width / sprite->GetRect().height;
        const float rectRatio = r.width / r.height;
        const Vector2 pivot = rectTransform->GetPivot();
        if (spriteRatio > rectRatio) {  // wider than the rectangle: full width, less height
            const float height = r.width / spriteRatio;
            r.y += (r.height - height) * pivot.y;
            r.height = height;
        } else {
            const float width = r.height * spriteRatio;
            // With a 200 by 100 rectangle, a centred pivot and a square sprite, width becomes 100
            // and x moves from -100 to -50.
            r.x += (r.width - width) * pivot.x;
            r.width = width;
        }
    }
    // Only the width shrinks, so the left edge stays put.
    r.width *= mFillAmount;
    return r;
}

}  // namespace kelv
