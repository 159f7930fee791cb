/*
 * Moves one value toward a goal at a constant signed rate and writes it as opacity to the listed
 * images. SetAnimationParameters works out range, goal, distance and rate once; Update only adds
 * rate times frame time, so a changed range or duration counts from the next goal on. Reaching the
 * goal ends the per-frame work until SetGoalValue clears the flag.
 */
#include "widgets/AlphaAnimator.h"

#include "platform/math/Math.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Image.h"

#include <cmath>
#include <utility>

namespace kelv {

void AlphaAnimator::Awake() { SetAnimationParameters(mDefaultValue); }

void AlphaAnimator::Start() { SetAlpha(Clamp01(mDefaultValue)); }

void AlphaAnimator::SetGoalValue(float goalValue) {
    SetAnimationParameters(goalValue);
    mGoalHasBeenReached = false;
}

void AlphaAnimator::SetNormalizedGoalValue(float normalizedGoalValue) {
    // Uses the limits as set, before any swap: with 0.2 and 0.8, an input of 0.5 aims at 0.5; with
    // 0.8 and 0.2, an input of 0 aims at 0.8.
    SetGoalValue(mMinValue + Clamp01(normalizedGoalValue) * (mMaxValue - mMinValue));
}

void AlphaAnimator::SetAnimationParameters(float goalValue) {
    mAnimationMinValue = Clamp01(mMinValue);
    mAnimationMaxValue = Clamp01(mMaxValue);
    if (mAnimationMinValue > mAnimationMaxValue) std::swap(mAnimationMinValue, mAnimationMaxValue);
    mAnimationDurationInSeconds = mDurationInSeconds;

    // A goal that is not a number keeps the current value as the goal.
    const float goal =
        std::isnan(goalValue) ? mCurrentValue : Clamp(goalValue, mAnimationMinValue, mAnimationMaxValue);
    mAnimationGoalValue = goal;
    mAnimationDelta = goal - mCurrentValue;

    const float direction = mAnimationDelta < 0.f ? -1.f : 1.f;
    // Written as a negation so that a duration that is not a number also takes this branch and
    // never becomes a divisor.
    if (!(mAnimationDurationInSeconds > 0.f)) {
        mAnimationRateInPerSecond = direction * MaximumAnimationRateInPerSecond;
    } else if (mDurationMethod == DurationMethod::WholeRange) {
        // For a range of 0..1, a current value of 0.75, a goal of 0.25 and 2 seconds, this gives
        // -0.5 per second and arrives after 1 second; the other branch gives -0.25 and takes the
        // full 2.
        mAnimationRateInPerSecond =
            direction * (mAnimationMaxValue - mAnimationMinValue) / mAnimationDurationInSeconds;
    } else {
        mAnimationRateInPerSecond = mAnimationDelta / mAnimationDurationInSeconds;
    }
    // A range of one value gives a rate of 0, which would never arrive: go there at once instead.
    if (mAnimationRateInPerSecond == 0.f && mAnimationDelta != 0.f) {
        mAnimationRateInPerSecond = direction * MaximumAnimationRateInPerSecond;
    }
}

void AlphaAnimator::Update() {
    if (mGoalHasBeenReached) return;
    mCurrentValue += mAnimationRateInPerSecond * Time::DeltaTime();
    // The sign of the distance tells which side of the goal counts as passed. A frame may step
    // beyond it, so the value is then set to the goal exactly.
    const bool reached = (mAnimationDelta > 0.f && mCurrentValue >= mAnimationGoalValue) ||
                         (mAnimationDelta < 0.f && mCurrentValue <= mAnimationGoalValue) ||
                         mAnimationDelta == 0.f;
    if (reached) {
        mCurrentValue = mAnimationGoalValue;
        mGoalHasBeenReached = true;
    }
    SetAlpha(mCurrentValue);
}

void AlphaAnimator::SetAlpha(float alphaValue) {
    if (mShiftComponent != ShiftComponent::Image) return;
    const float alpha = Clamp01(alphaValue) * mScaleValue;
    for (const Ref<SceneObject>& object : mSceneObjects) {
        SceneObject* o = object.Get();
        if (!o) continue;
        if (Image* image = o->GetComponent<Image>()) image->SetAlpha(alpha);
    }
}

}  // namespace kelv
