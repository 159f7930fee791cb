#pragma once
// A tap: one finger down and up again within a short time, without moving far. Raised once, in
// state Ended, with the focus where the finger lifted. A second finger, a cancelled touch, a move
// of the threshold or more, or holding too long fails the tap.

#include "platform/input/GestureRecognizer.h"

namespace kelv {

class TapGestureRecognizer : public GestureRecognizer {
public:
    TapGestureRecognizer() : GestureRecognizer(GestureKind::Tap) {}

    float GetMaximumDurationSeconds() const { return mMaximumDurationSeconds; }
    void SetMaximumDurationSeconds(float seconds) { mMaximumDurationSeconds = seconds > 0.f ? seconds : 0.f; }
    float GetThresholdPixels() const { return mThresholdPixels; }
    void SetThresholdPixels(float pixels) { mThresholdPixels = pixels > 0.f ? pixels : 0.f; }

protected:
    void OnTouches(const std::vector<Touch>& touches, float unscaledDeltaTime) override;

private:
    void Fail();

    float mMaximumDurationSeconds = 0.5f;  // unscaled time
    float mThresholdPixels = 10.f;
    bool mTracking = false;
    int mFingerId = 0;
    Vector2 mStart{0.f};
    float mElapsedSeconds = 0.f;
};

}  // namespace kelv
