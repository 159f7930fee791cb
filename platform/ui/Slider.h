#pragma once
// Slider: a value between a minimum and a maximum, set by pressing or dragging along the track
// (left to right). The user's presses raise two separate notifications: OnDragUpdate on every drag
// move (after the value followed the finger) and OnPointerClickUpdate on a click (press and lift
// over the slider). Setting anything from code is silent.
//
// The track is the parent rectangle of the handle when one is wired, else that of the fill, else
// the slider's own. With whole numbers, values round to the nearest integer (halves to even).
// The fill's right anchor and the handle's anchors follow the normalised value.

#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace kelv {

class Slider : public Selectable, public PointerDownHandler, public DragHandler, public PointerClickHandler {
public:
    float GetMinValue() const { return mMinValue; }
    float GetMaxValue() const { return mMaxValue; }
    // The value is clamped into the new range; numbers that are not finite are ignored.
    void SetMinValue(float value);
    void SetMaxValue(float value);
    bool GetWholeNumbers() const { return mWholeNumbers; }
    void SetWholeNumbers(bool whole);

    float GetValue() const { return mValue; }
    // Clamped into the range (rounded with whole numbers); NaN is ignored. Silent.
    void SetValue(float value);
    // (value - min) / (max - min) in 0..1; 0 when min equals max.
    float GetNormalizedValue() const;
    void SetNormalizedValue(float normalized);

    const Ref<RectTransform>& GetFillRect() const { return mFillRect; }
    void SetFillRect(Ref<RectTransform> rect);
    const Ref<RectTransform>& GetHandleRect() const { return mHandleRect; }
    void SetHandleRect(Ref<RectTransform> rect);

    UiEvent<> OnDragUpdate;
    UiEvent<> OnPointerClickUpdate;

    void OnPointerDown(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnPointerClick(const PointerEventData& event) override;

protected:
    void Awake() override { UpdateVisuals(); }

private:
    float Limit(float value) const;
    void SetFromPointer(const Vector2& screenPoint);
    void UpdateVisuals();
    RectTransform* Track() const;

    float mMinValue = 0.f;
    float mMaxValue = 1.f;
    float mValue = 0.f;
    bool mWholeNumbers = false;
    Ref<RectTransform> mFillRect;
    Ref<RectTransform> mHandleRect;
};

}  // namespace kelv
