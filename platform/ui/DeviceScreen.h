#pragma once
// DeviceScreen: what the app asks of the device's screen beyond its size (platform/render/Screen):
// the orientation, which orientations the device may turn to by itself, and whether the screen may
// dim and sleep. A desktop window never turns, so here these are a recorded model: the values read
// back what was last set, for the app and its tests alike. The state belongs to the current engine:
// a new engine starts from the defaults again.

namespace kelv {

enum class ScreenOrientation {
    Portrait = 0,
    PortraitUpsideDown = 1,
    LandscapeLeft = 2,
    LandscapeRight = 3,
    AutoRotation = 4,  // follow the device within the permitted orientations
};

class DeviceScreen {
public:
    DeviceScreen() = delete;

    // Sleep timeouts: never dim, or leave it to the device's own setting (the default).
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSetting = -2;

    // AutoRotation until set.
    static ScreenOrientation GetOrientation();
    static void SetOrientation(ScreenOrientation orientation);

    // The orientations that automatic rotation may turn to; all permitted until set.
    static bool GetAutorotateToPortrait();
    static void SetAutorotateToPortrait(bool allowed);
    static bool GetAutorotateToPortraitUpsideDown();
    static void SetAutorotateToPortraitUpsideDown(bool allowed);
    static bool GetAutorotateToLandscapeLeft();
    static void SetAutorotateToLandscapeLeft(bool allowed);
    static bool GetAutorotateToLandscapeRight();
    static void SetAutorotateToLandscapeRight(bool allowed);

    // Seconds before the screen dims, or kNeverSleep / kSystemSetting; other negative values are
    // refused (nothing changes).
    static int GetSleepTimeout();
    static void SetSleepTimeout(int timeout);
};

}  // namespace kelv
