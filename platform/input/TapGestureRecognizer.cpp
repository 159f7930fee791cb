/*
 * Follows one finger from its press to its lift, with mTracking set in between, and ends in state
 * Ended or Failed.
 */
#include "platform/input/TapGestureRecognizer.h"

namespace kelv {

void TapGestureRecognizer::Fail() {
    mTracking = false;
    SetState(GestureState::Failed);
}

void TapGestureRecognizer::OnTouches(const std::vector<Touch>& touches, float unscaledDeltaTime) {
    if (GetState() == GestureState::Failed) {
        // A failed tap waits until every finger is up.
        if (!DownTouches(touches).empty()) return;
        ResetState();
    }

    if (!mTracking) {
        // A finger first seen after its Began frame cannot start a tap.
        if (touches.size() == 1 && touches[0].phase == TouchPhase::Began) {
            mTracking = true;
            mFingerId = touches[0].fingerId;
            mStart = touches[0].position;
            mElapsedSeconds = 0.f;
        }
        return;
    }

    mElapsedSeconds += unscaledDeltaTime;
    const Touch* touch = nullptr;
    for (const Touch& t : touches) {
        if (t.fingerId == mFingerId) touch = &t;
    }
    // Tested before the lift, so lifting too late fails as well. With the defaults, exactly 0.5
    // seconds still passes, while exactly 10 pixels fails.
    if (touches.size() != 1 || !touch || touch->phase == TouchPhase::Canceled ||
        glm::length(touch->position - mStart) >= mThresholdPixels ||
        mElapsedSeconds > mMaximumDurationSeconds) {
        Fail();
        return;
    }
    if (touch->phase == TouchPhase::Ended) {
        mTracking = false;
        mFocus = touch->position;
        mDelta = Vector2{0.f};
        SetState(GestureState::Ended);
    }
}

}  // namespace kelv
