/*
 * Separates the wanted zoom from the scale on screen: pinches and wheel turns change mCurrentZoom,
 * and Update then moves the content's scale toward it. StartPinch records a finger distance and a
 * zoom as the baseline, against which UpdatePinch measures each later frame. Pan requests pass
 * through SetContentAnchoredPosition, which drops them while a pinch or blockPan holds.
 */
#include "widgets/PinchableScrollView.h"

#include "platform/input/Input.h"
#include "platform/scene/Engine.h"

#include <cmath>

namespace kelv {

namespace {
// Easing by a fraction of the remainder may never arrive exactly; within this difference the scale
// is left alone.
constexpr float kScaleTolerance = 0.001f;
}  // namespace

void PinchableScrollView::Awake() { Input::SetMultiTouchEnabled(true); }

float PinchableScrollView::ClampZoom(float zoom) const {
    // Keeps the last zoom, since a stored NaN would spoil each later product.
    if (std::isnan(zoom)) return mCurrentZoom;
    return Clamp(zoom, mZoomMinimum, mZoomMaximum);
}

// Reads touches 0 and 1, so the caller must have checked that two exist.
bool PinchableScrollView::TouchDistanceInContent(float& distance) const {
    const RectTransform* content = GetContent().Get();
    if (!content) return false;
    Vector2 a;
    Vector2 b;
    if (!content->ScreenPointToLocalPoint(Input::GetTouch(0).position, a) ||
        !content->ScreenPointToLocalPoint(Input::GetTouch(1).position, b)) {
        return false;
    }
    distance = glm::length(a - b);
    return std::isfinite(distance);
}

void PinchableScrollView::StartPinch() {
    const RectTransform* content = GetContent().Get();
    float d0 = 0.f;
    if (!content || !TouchDistanceInContent(d0)) return;
    // Multiplying by the scale cancels the content's own zoom, which is still easing during the
    // pinch. A local distance of 100 at scale 2 is stored as 200; later 200 at scale 2, or 160 at
    // scale 2.5, both give 400, so the zoom doubles from its starting value.
    mPinchDistanceStart = d0 * content->GetLocalScale().x;
    mPinchZoomStart = mCurrentZoom;
    mStartPinchScreenPosition = (Input::GetTouch(0).position + Input::GetTouch(1).position) * 0.5f;
    Vector2 center;
    if (content->ScreenPointToLocalPoint(mStartPinchScreenPosition, center))
        mStartPinchCenterPosition = center;
    mIsPinching = true;
    blockPan = true;
}

void PinchableScrollView::UpdatePinch() {
    const RectTransform* content = GetContent().Get();
    float d = 0.f;
    if (!content || !(mPinchDistanceStart > 0.f) || !TouchDistanceInContent(d)) return;
    mCurrentZoom = ClampZoom(mPinchZoomStart * (d * content->GetLocalScale().x / mPinchDistanceStart));
}

void PinchableScrollView::Update() {
    const int touches = Input::GetTouchCount();
    if (touches == 2) {
        // Fingers that went down on one point give no distance to compare with: the pinch starts
        // again from the first frame in which they are apart.
        if (!mIsPinching || !(mPinchDistanceStart > 0.f)) StartPinch();
        if (mIsPinching) UpdatePinch();
    } else {
        // A third finger ends the pinch but leaves panning held; going back to two starts a new
        // pinch from the current zoom.
        mIsPinching = false;
        if (touches == 0) blockPan = false;
    }

    const float wheel = Input::GetScrollWheelAxis();
    if (wheel != 0.f) {
        // Proportional to the zoom: at sensitivity 1 a wheel value of 0.1 takes 2 to 2.2. A value
        // of -1 or below gives zero or less, which the clamp raises to the minimum.
        mCurrentZoom = ClampZoom(mCurrentZoom * (1.f + wheel * mMouseWheelSensitivity));
        mStartPinchScreenPosition = Input::GetMousePosition();
        if (const RectTransform* content = GetContent().Get()) {
            Vector2 center;
            if (content->ScreenPointToLocalPoint(mStartPinchScreenPosition, center))
                mStartPinchCenterPosition = center;
        }
    }

    RectTransform* content = GetContent().Get();
    if (!content) return;
    const Vector3& scale = content->GetTransform().GetLocalScale();
    // At speed 10 and a frame of 0.02 s the factor is 0.2, so scale 1 moves to 1.2 on its way to
    // zoom 2.
    if (std::fabs(scale.x - mCurrentZoom) > kScaleTolerance) {
        // The factor is clamped to 0..1 by Lerp: a long frame lands on the zoom instead of overshooting.
        content->GetTransform().SetLocalScale(
            Lerp(scale, Vector3(mCurrentZoom), mZoomLerpSpeed * Time::DeltaTime()));
    }
}

void PinchableScrollView::SetContentAnchoredPosition(const Vector2& position) {
    if (mIsPinching || blockPan) return;
    ScrollRect::SetContentAnchoredPosition(position);
}

}  // namespace kelv
