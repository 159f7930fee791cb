/*
 * Records the orientation, rotation and sleep settings in one static structure. Getters and
 * setters reach it through State(), which first resets it when the engine generation has changed,
 * so a reference from State() should not be kept across a change of engine.
 */
#include "platform/ui/DeviceScreen.h"

#include "platform/scene/Engine.h"

#include <cstdint>

namespace kelv {

namespace {

struct DeviceScreenState {
    uint64_t generation = 0;
    ScreenOrientation orientation = ScreenOrientation::AutoRotation;
    bool portrait = true;
    bool portraitUpsideDown = true;
    bool landscapeLeft = true;
    bool landscapeRight = true;
    int sleepTimeout = DeviceScreen::kSystemSetting;
};

// Tied to the engine generation, so that one test's orientation never leaks into the next.
DeviceScreenState& State() {
    static DeviceScreenState state;
    const Engine* engine = Engine::Current();
    const uint64_t generation = engine ? engine->GetGeneration() : 0;
    // Only the generation is given, so the other members return to their declared defaults.
    // Without an engine the generation counts as 0, and values set then are lost once an engine
    // with another generation is current.
    if (generation != state.generation) state = DeviceScreenState{generation};
    return state;
}

}  // namespace

ScreenOrientation DeviceScreen::GetOrientation() { return State().orientation; }
void DeviceScreen::SetOrientation(ScreenOrientation orientation) { State().orientation = orientation; }

bool DeviceScreen::GetAutorotateToPortrait() { return State().portrait; }
void DeviceScreen::SetAutorotateToPortrait(bool allowed) { State().portrait = allowed; }
bool DeviceScreen::GetAutorotateToPortraitUpsideDown() { return State().portraitUpsideDown; }
void DeviceScreen::SetAutorotateToPortraitUpsideDown(bool allowed) { State().portraitUpsideDown = allowed; }
bool DeviceScreen::GetAutorotateToLandscapeLeft() { return State().landscapeLeft; }
void DeviceScreen::SetAutorotateToLandscapeLeft(bool allowed) { State().landscapeLeft = allowed; }
bool DeviceScreen::GetAutorotateToLandscapeRight() { return State().landscapeRight; }
void DeviceScreen::SetAutorotateToLandscapeRight(bool allowed) { State().landscapeRight = allowed; }

int DeviceScreen::GetSleepTimeout() { return State().sleepTimeout; }

void DeviceScreen::SetSleepTimeout(int timeout) {
    // The two named constants are let through by name: -1 and -2 are stored, 0 and above are
    // stored, and -3 leaves the old value.
    if (timeout < 0 && timeout != kNeverSleep && timeout != kSystemSetting) return;
    State().sleepTimeout = timeout;
}

}  // namespace kelv
