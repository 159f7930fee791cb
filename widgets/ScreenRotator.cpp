/*
 * Places the screen in two stages: an initial orientation at creation, then the final settings
 * when a countdown runs out. Update drives two such countdowns, and each one that expires applies
 * the same final settings and requests a layout pass for the following update. That pass marks the
 * listed rectangles and queues an event for other listeners.
 */
#include "widgets/ScreenRotator.h"

#include "core/EventManager.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/ui/DeviceScreen.h"

#include <algorithm>

namespace kelv {

void ScreenRotator::Awake() {
    if (mInitialScreenOrientation == ScreenOrientationEnum::AutoRotation) {
        Log::Error(
            "ScreenRotator ERROR: AutoRotation is not allowed for InitialScreenOrientation.  Portrait will "
            "be "
            "substitued.");
        // Written back to the field because ApplyInitialParameters reads it from there.
        mInitialScreenOrientation = ScreenOrientationEnum::Portrait;
    }
    // A delay of 0 (or less) still places once, in the first update.
    mFinalPlacementDelayRemainingSeconds = std::max(mFinalPlacementDelaySeconds, 0.f);
    ApplyInitialParameters();
}

// Allows autorotation to the one direction that is also set as the orientation, so the two
// settings agree. For LandscapeLeft, that flag is on and the other three are off.
void ScreenRotator::ApplyInitialParameters() {
    const ScreenOrientationEnum initial = mInitialScreenOrientation;
    bool landscapeLeft = initial == ScreenOrientationEnum::LandscapeLeft;
    bool landscapeRight = initial == ScreenOrientationEnum::LandscapeRight;
    bool portrait = initial == ScreenOrientationEnum::Portrait;
    bool portraitUpsideDown = initial == ScreenOrientationEnum::PortraitUpsideDown;
    // A value outside the four fixed directions counts as portrait, matching the default case
    // below.
    if (!landscapeLeft && !landscapeRight && !portrait && !portraitUpsideDown) portrait = true;
    DeviceScreen::SetAutorotateToLandscapeLeft(landscapeLeft);
    DeviceScreen::SetAutorotateToLandscapeRight(landscapeRight);
    DeviceScreen::SetAutorotateToPortrait(portrait);
    DeviceScreen::SetAutorotateToPortraitUpsideDown(portraitUpsideDown);

    switch (initial) {
        case ScreenOrientationEnum::LandscapeLeft:
            DeviceScreen::SetOrientation(ScreenOrientation::LandscapeLeft);
            break;
        case ScreenOrientationEnum::LandscapeRight:
            DeviceScreen::SetOrientation(ScreenOrientation::LandscapeRight);
            break;
        case ScreenOrientationEnum::PortraitUpsideDown:
            DeviceScreen::SetOrientation(ScreenOrientation::PortraitUpsideDown);
            break;
        default:
            DeviceScreen::SetOrientation(ScreenOrientation::Portrait);
            break;
    }
}

void ScreenRotator::ApplyFinalParameters() {
    // With no direction chosen, portrait is allowed, so that autorotation has somewhere to go.
    // With only landscape left chosen, portrait stays off.
    const bool any = mAutorotateToLandscapeLeft || mAutorotateToLandscapeRight || mAutorotateToPortrait ||
                     mAutorotateToPortraitUpsideDown;
    DeviceScreen::SetAutorotateToLandscapeLeft(mAutorotateToLandscapeLeft);
    DeviceScreen::SetAutorotateToLandscapeRight(mAutorotateToLandscapeRight);
    DeviceScreen::SetAutorotateToPortrait(mAutorotateToPortrait || !any);
    DeviceScreen::SetAutorotateToPortraitUpsideDown(mAutorotateToPortraitUpsideDown);

    // The directions above are written for a fixed final orientation too, not just for
    // AutoRotation.
    switch (mFinalScreenOrientation) {
        case ScreenOrientationEnum::AutoRotation:
            DeviceScreen::SetOrientation(ScreenOrientation::AutoRotation);
            break;
        case ScreenOrientationEnum::LandscapeLeft:
            DeviceScreen::SetOrientation(ScreenOrientation::LandscapeLeft);
            break;
        case ScreenOrientationEnum::LandscapeRight:
            DeviceScreen::SetOrientation(ScreenOrientation::LandscapeRight);
            break;
        case ScreenOrientationEnum::PortraitUpsideDown:
            DeviceScreen::SetOrientation(ScreenOrientation::PortraitUpsideDown);
            break;
        default:
            DeviceScreen::SetOrientation(ScreenOrientation::Portrait);
            break;
    }
}

// Returns true once per countdown, in the update that reaches the end. From 0.5 with frames of
// 0.25 s, the first call leaves 0.25 and returns false, the second reaches 0 and returns true.
bool ScreenRotator::CountDown(float& remainingSeconds) {
    // A negative value means switched off, so kCountdownOff has to be negative, and a countdown is
    // started by storing zero or more.
    if (remainingSeconds < 0.f) return false;
    remainingSeconds -= Time::DeltaTime();
    // Reaching exactly zero counts: a fixed step that adds up to the delay must still place.
    if (remainingSeconds > 0.f) return false;
    remainingSeconds = kCountdownOff;
    return true;
}

void ScreenRotator::Update() {
    // Checked ahead of the countdowns, so a request made below waits for the next update instead
    // of running in the frame that changes the orientation. The flag is cleared first, giving one
    // pass per request.
    if (mForceUIElementsLayoutNextUpdate) {
        mForceUIElementsLayoutNextUpdate = false;
        ForceLayout();
    }
    if (CountDown(mFinalPlacementDelayRemainingSeconds)) {
        ApplyFinalParameters();
        mForceUIElementsLayoutNextUpdate = true;
    }
    // Independent of the first countdown. If both end in the same update, the settings are applied
    // twice but one layout pass follows.
    if (CountDown(mBackupFinalPlacementDelayRemainingSeconds)) {
        ApplyFinalParameters();
        mForceUIElementsLayoutNextUpdate = true;
    }
}

void ScreenRotator::ForceLayout() {
    // An empty list also means no event. A list whose rectangles are all gone still queues one.
    if (mForceLayoutRect.empty()) return;
    for (const Ref<RectTransform>& rect : mForceLayoutRect) {
        if (RectTransform* r = rect.Get()) r->MarkForLayoutRebuild();
    }
    // Quitting suppresses the event only; the rectangles have been marked by then.
    if (EventManager::IsApplicationQuitting()) return;
    if (EventManager* events = EventManager::Instance()) {
        events->AddToBroadcastQueue(EventManager::EventTypeEnum::UILayoutMarkedForRebuild);
    }
}

}  // namespace kelv
