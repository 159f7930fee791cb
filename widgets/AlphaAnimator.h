#pragma once
// AlphaAnimator: fades the images of a list of objects toward a goal opacity at a rate computed
// once per goal, and stops when it gets there. Each new goal restarts the fade from the current
// value. When created it aims at the default value; its first update shows that value, and since
// the current value starts at 0 the fade then runs up from 0 to it.
//
// The range is mMinValue..mMaxValue within 0..1 (swapped when given the wrong way round). The rate
// covers the whole range in the duration (WholeRange) or the distance to the goal in the duration
// (CurrentDelta); a duration of 0 or less reaches the goal in the next frame.

#include "platform/scene/SceneObject.h"

#include <vector>

namespace kelv {

class AlphaAnimator : public Component {
public:
    enum class ShiftComponent { None = 0, Image = 1 };
    enum class DurationMethod { CurrentDelta = 0, WholeRange = 1 };

    // [SECTION] Settings, wired by the scene
    ShiftComponent mShiftComponent = ShiftComponent::None;
    DurationMethod mDurationMethod = DurationMethod::WholeRange;
    std::vector<Ref<SceneObject>> mSceneObjects;
    float mMinValue = 0.f;
    float mMaxValue = 1.f;
    float mDefaultValue = 1.f;
    float mScaleValue = 1.f;  // the opacity shown is the value times this
    float mDurationInSeconds = 1.f;
    float MaximumAnimationRateInPerSecond = 1000.f;

    // [SECTION] Operations
    // Aims at the goal (clamped to the range) and restarts the fade.
    void SetGoalValue(float goalValue);
    // Aims at mMinValue + clamp01(value) x (mMaxValue - mMinValue).
    void SetNormalizedGoalValue(float normalizedGoalValue);
    // Sets the opacity of each listed object's image to clamp01(value) x mScaleValue, keeping its
    // colour; nothing when the shift component is None.
    void SetAlpha(float alphaValue);

    // [SECTION] The running fade
    float GetCurrentValue() const { return mCurrentValue; }
    float GetAnimationGoalValue() const { return mAnimationGoalValue; }
    float GetAnimationMinValue() const { return mAnimationMinValue; }
    float GetAnimationMaxValue() const { return mAnimationMaxValue; }
    float GetAnimationRateInPerSecond() const { return mAnimationRateInPerSecond; }
    bool HasGoalBeenReached() const { return mGoalHasBeenReached; }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void SetAnimationParameters(float goalValue);

    float mAnimationMinValue = 0.f;
    float mAnimationMaxValue = 1.f;
    float mAnimationGoalValue = 0.f;
    float mAnimationDurationInSeconds = 0.f;
    float mAnimationRateInPerSecond = 0.f;
    float mAnimationDelta = 0.f;
    float mCurrentValue = 0.f;
    bool mGoalHasBeenReached = false;
};

}  // namespace kelv
