#pragma once
// ScreenRotator: holds the screen in one orientation while a scene starts, then releases it. At
// creation (and again at its first update) the screen is set to the initial orientation with
// automatic rotation limited to it; once the final-placement delay has run out the final
// orientation and rotation permissions apply, and in the next frame the listed rectangles are
// marked for a layout rebuild and UILayoutMarkedForRebuild is queued (the scratchpad re-allocates
// its canvas on it). An empty list marks nothing and queues nothing.

#include "platform/scene/SceneObject.h"
#include "platform/ui/RectTransform.h"

#include <vector>

namespace kelv {

class ScreenRotator : public Component {
public:
    enum class ScreenOrientationEnum {
        AutoRotation = 0,
        LandscapeLeft = 1,
        LandscapeRight = 2,
        Portrait = 3,
        PortraitUpsideDown = 4,
    };

    // A countdown at this value (or any negative one) is off.
    static constexpr float kCountdownOff = -4.f;

    // [SECTION] Settings, wired by the scene
    // AutoRotation is refused here (Portrait is used instead).
    ScreenOrientationEnum mInitialScreenOrientation = ScreenOrientationEnum::Portrait;
    ScreenOrientationEnum mFinalScreenOrientation = ScreenOrientationEnum::Portrait;
    bool mAutorotateToLandscapeLeft = false;
    bool mAutorotateToLandscapeRight = false;
    bool mAutorotateToPortrait = false;
    bool mAutorotateToPortraitUpsideDown = false;
    float mFinalPlacementDelaySeconds = 0.5f;
    std::vector<Ref<RectTransform>> mForceLayoutRect;

    // [SECTION] State
    float GetFinalPlacementDelayRemainingSeconds() const { return mFinalPlacementDelayRemainingSeconds; }
    bool IsLayoutRequestedForNextUpdate() const { return mForceUIElementsLayoutNextUpdate; }

protected:
    void Awake() override;
    void Start() override { ApplyInitialParameters(); }
    void Update() override;

private:
    void ApplyInitialParameters();
    void ApplyFinalParameters();
    void ForceLayout();
    // Counts a countdown down by the frame time; true in the frame it runs out (it is then off).
    static bool CountDown(float& remainingSeconds);

    float mFinalPlacementDelayRemainingSeconds = kCountdownOff;
    // A second countdown that nothing starts: it stays off.
    float mBackupFinalPlacementDelayRemainingSeconds = kCountdownOff;
    bool mForceUIElementsLayoutNextUpdate = false;
};

}  // namespace kelv
