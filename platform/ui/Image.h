#pragma once
// Image: a sprite shown in the object's rectangle, tinted by the colour (its alpha the opacity).
// An override sprite, while set, is shown instead of the sprite. The fill amount cuts the image
// horizontally from the right (0.25 shows its left quarter: a progress bar); preserve aspect fits
// the sprite's proportions into the rectangle, placed by the pivot.

#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

#include <memory>

namespace kelv {

class Image : public Graphic {
public:
    const std::shared_ptr<Sprite>& GetSprite() const { return mSprite; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { mSprite = std::move(sprite); }
    const std::shared_ptr<Sprite>& GetOverrideSprite() const { return mOverrideSprite; }
    void SetOverrideSprite(std::shared_ptr<Sprite> sprite) { mOverrideSprite = std::move(sprite); }
    // The override sprite when set, else the sprite; may be empty (a plain coloured rectangle).
    const std::shared_ptr<Sprite>& GetActiveSprite() const {
        return mOverrideSprite ? mOverrideSprite : mSprite;
    }

    // 0..1; values outside are clamped and one that is not a number is ignored.
    float GetFillAmount() const { return mFillAmount; }
    void SetFillAmount(float amount);

    bool GetPreserveAspect() const { return mPreserveAspect; }
    void SetPreserveAspect(bool preserve) { mPreserveAspect = preserve; }

    // The part of the rectangle the image covers, in local coordinates: the whole rectangle,
    // fitted to the active sprite's proportions when preserve aspect is on, then cut to the fill
    // amount. Empty without a RectTransform.
    Rect GetDrawRect() const;

private:
    std::shared_ptr<Sprite> mSprite;
    std::shared_ptr<Sprite> mOverrideSprite;
    float mFillAmount = 1.f;
    bool mPreserveAspect = false;
};

}  // namespace kelv
