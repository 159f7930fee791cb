/*
 * Changes of range, value or rounding all end in SetValue, which limits the number and then moves
 * the anchors of the fill and handle. A press or drag turns the screen point into the track's
 * local coordinates, then into a 0..1 fraction, and finally into a value.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace kelv {

namespace {
RectTransform* ParentRect(const RectTransform& rect) {
    const Transform* parent = rect.GetTransform().GetParent();
    return parent ? RectTransform::Of(parent->GetSceneObject()) : nullptr;
}
}  // namespace

float Slider::Limit(float value) const {
    // Sorted because the minimum may lie above the maximum, if only while the two are set one
    // after the other, and std::clamp needs its bounds in order.
    const float lo = std::min(mMinValue, mMaxValue);
    const float hi = std::max(mMinValue, mMaxValue);
    value = std::clamp(value, lo, hi);
    if (mWholeNumbers) value = std::nearbyint(value);  // halves to even
    return value;
}

void Slider::SetMinValue(float value) {
    if (!std::isfinite(value)) return;
    mMinValue = value;
    // Fits the stored value to the new range. A value cut here is not remembered: widening the
    // range later does not bring it back.
    SetValue(mValue);
}

void Slider::SetMaxValue(float value) {
    if (!std::isfinite(value)) return;
    mMaxValue = value;
    SetValue(mValue);
}

void Slider::SetWholeNumbers(bool whole) {
    mWholeNumbers = whole;
    SetValue(mValue);
}

void Slider::SetValue(float value) {
    if (std::isnan(value)) return;
    mValue = Limit(value);
    UpdateVisuals();
}

float Slider::GetNormalizedValue() const {
    if (mMaxValue == mMinValue) return 0.f;
    // A reversed range works too, as both differences are negative: minimum 10, maximum 0 and
    // value 4 give -6 / -10 = 0.6.
    return std::clamp((mValue - mMinValue) / (mMaxValue - mMinValue), 0.f, 1.f);
}

void Slider::SetNormalizedValue(float normalized) {
    if (std::isnan(normalized)) return;
    SetValue(mMinValue + std::clamp(normalized, 0.f, 1.f) * (mMaxValue - mMinValue));
}

void Slider::SetFillRect(Ref<RectTransform> rect) {
    mFillRect = std::move(rect);
    UpdateVisuals();
}

void Slider::SetHandleRect(Ref<RectTransform> rect) {
    mHandleRect = std::move(rect);
    UpdateVisuals();
}

RectTransform* Slider::Track() const {
    if (const RectTransform* handle = mHandleRect.Get()) {
        // A handle whose parent has no RectTransform falls through to the fill, then to the slider
        // itself.
        if (RectTransform* parent = ParentRect(*handle)) return parent;
    }
    if (const RectTransform* fill = mFillRect.Get()) {
        if (RectTransform* parent = ParentRect(*fill)) return parent;
    }
    return GetComponent<RectTransform>();
}

void Slider::UpdateVisuals() {
    const float t = GetNormalizedValue();
    if (RectTransform* fill = mFillRect.Get()) {
        fill->SetAnchorMin(Vector2{0.f, fill->GetAnchorMin().y});
        fill->SetAnchorMax(Vector2{t, fill->GetAnchorMax().y});
    }
    if (RectTransform* handle = mHandleRect.Get()) {
        handle->SetAnchorMin(Vector2{t, handle->GetAnchorMin().y});
        handle->SetAnchorMax(Vector2{t, handle->GetAnchorMax().y});
    }
}

void Slider::SetFromPointer(const Vector2& screenPoint) {
    const RectTransform* track = Track();
    Vector2 local;
    if (!track || !track->ScreenPointToLocalPoint(screenPoint, local)) return;
    const Rect r = track->GetRect();
    if (r.width <= 0.f) return;
    // r.x is the track's left edge in local units: with r.x = -50 and width 200, a local x of 50
    // gives 0.5. Points beyond the ends give fractions outside 0..1, which SetNormalizedValue
    // clamps.
    SetNormalizedValue((local.x - r.x) / r.width);
}

void Slider::OnPointerDown(const PointerEventData& event) {
    if (CanInteract()) SetFromPointer(event.position);
}

void Slider::OnDrag(const PointerEventData& event) {
    if (!CanInteract()) return;
    SetFromPointer(event.position);
    OnDragUpdate.Invoke();
}

void Slider::OnPointerClick(const PointerEventData&) {
    if (CanInteract()) OnPointerClickUpdate.Invoke();
}

}  // namespace kelv
