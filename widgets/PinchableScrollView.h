#pragma once
// PinchableScrollView: a scroll view whose content the user zooms with two fingers or the mouse
// wheel (the image viewer). The zoom stays within 0.25..10 and the content's scale eases toward it
// each frame; the zoom scales about the content's own pivot. Panning is held while a pinch is under
// way and afterwards until every finger has lifted, so the finger left on the screen after a pinch
// does not drag the picture. When created it switches multi-touch input on.

#include "platform/math/Math.h"
#include "platform/ui/ScrollRect.h"

namespace kelv {

class PinchableScrollView : public ScrollRect {
public:
    // [SECTION] Settings
    float mZoomMinimum = 0.25f;
    float mZoomMaximum = 10.f;
    float mZoomLerpSpeed = 10.f;
    float mMouseWheelSensitivity = 1.f;
    // Panning is held while set (set by a pinch, cleared once no finger touches).
    bool blockPan = false;

    // [SECTION] Operations
    // Back to zoom 1; the content eases back to scale 1 over the next frames.
    void ResetImage() { mCurrentZoom = 1.f; }

    float GetCurrentZoom() const { return mCurrentZoom; }
    bool IsPinching() const { return mIsPinching; }
    // Where the last pinch or wheel turn happened, on the screen and in the content's coordinates.
    const Vector2& GetStartPinchScreenPosition() const { return mStartPinchScreenPosition; }
    const Vector2& GetStartPinchCenterPosition() const { return mStartPinchCenterPosition; }

protected:
    void Awake() override;
    void Update() override;
    // Ignored while pinching or while panning is held.
    void SetContentAnchoredPosition(const Vector2& position) override;

private:
    // The distance between the first two touches in the content's local coordinates; false when a
    // touch cannot be converted (the content is scaled to 0).
    bool TouchDistanceInContent(float& distance) const;
    void StartPinch();
    void UpdatePinch();
    float ClampZoom(float zoom) const;

    float mCurrentZoom = 1.f;
    bool mIsPinching = false;
    float mPinchDistanceStart = 0.f;
    float mPinchZoomStart = 1.f;
    Vector2 mStartPinchCenterPosition{0.f};
    Vector2 mStartPinchScreenPosition{0.f};
};

}  // namespace kelv
