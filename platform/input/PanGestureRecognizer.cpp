/*
 * Turns each update's touches into the states of a drag by comparing their focus with the previous
 * one and, before the pan begins, with the focus where the present set of fingers was first seen.
 */
#include "platform/input/PanGestureRecognizer.h"

#include <algorithm>

namespace kelv {

void PanGestureRecognizer::SetTouchCountRange(int minimum, int maximum) {
    mMinimumTouchCount = std::max(1, minimum);
    mMaximumTouchCount = std::max(mMinimumTouchCount, maximum);
}

void PanGestureRecognizer::OnTouches(const std::vector<Touch>& touches, float) {
    if (GetState() == GestureState::Failed) ResetState();
    const std::vector<Touch> down = DownTouches(touches);
    const int count = static_cast<int>(down.size());
    const bool inRange = count >= mMinimumTouchCount && count <= mMaximumTouchCount;

    if (!inRange) {
        mFingerIds.clear();
        if (IsExecuting()) {
            mDelta = Vector2{0.f};
            SetState(GestureState::Ended);
        }
        return;
    }

    const Vector2 focus = Centroid(down);
    const std::vector<int> ids = FingerIds(down);
    if (ids != mFingerIds) {
        mFingerIds = ids;
        mStartFocus = mPreviousFocus = focus;
        // During a pan the reset focus makes the delta zero, so this update reports nothing.
        if (!IsExecuting()) return;
    }

    const Vector2 delta = focus - mPreviousFocus;
    mPreviousFocus = focus;
    if (!IsExecuting()) {
        // With a threshold of 10 and steps of 6 in one direction, the second step reaches 12 and
        // begins the pan with a delta of 6.
        if (glm::length(focus - mStartFocus) < mThresholdPixels) return;
        mFocus = focus;
        mDelta = delta;
        SetState(GestureState::Began);
        return;
    }
    if (delta == Vector2{0.f}) return;
    mFocus = focus;
    mDelta = delta;
    SetState(GestureState::Executing);
}

}  // namespace kelv
