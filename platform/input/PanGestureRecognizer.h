#pragma once
// A pan: a drag of one finger or more (by default exactly one). It begins once the focus (the centre
// of the fingers) has moved the threshold from where the fingers went down, executes on every
// update in which it moves, and ends when the number of fingers leaves the allowed range. A change
// of fingers within the range moves the reference point, so the focus never jumps.

#include "platform/input/GestureRecognizer.h"

namespace kelv {

class PanGestureRecognizer : public GestureRecognizer {
public:
    PanGestureRecognizer() : GestureRecognizer(GestureKind::Pan) {}

    int GetMinimumTouchCount() const { return mMinimumTouchCount; }
    int GetMaximumTouchCount() const { return mMaximumTouchCount; }
    // Counts below 1 become 1; a maximum below the minimum becomes the minimum.
    void SetTouchCountRange(int minimum, int maximum);
    float GetThresholdPixels() const { return mThresholdPixels; }
    void SetThresholdPixels(float pixels) { mThresholdPixels = pixels > 0.f ? pixels : 0.f; }

protected:
    void OnTouches(const std::vector<Touch>& touches, float unscaledDeltaTime) override;

private:
    int mMinimumTouchCount = 1;
    int mMaximumTouchCount = 1;
    float mThresholdPixels = 10.f;
    std::vector<int> mFingerIds;
    Vector2 mStartFocus{0.f};
    Vector2 mPreviousFocus{0.f};
};

}  // namespace kelv
