#pragma once
// SdlEventTranslator: the window's SDL events turned into what the app reads (platform/input) and
// what the frame loop must act on (a quit request, a new size, focus).
//
// Positions: SDL measures from the window's top-left corner in window units; the app measures in
// drawable pixels from the bottom-left corner, y up. Pixel rows are flipped whole, so the top row
// of the window is y = height - 1 and the bottom row y = 0, and window units are scaled to
// drawable pixels where the two differ (high-density displays).
// The left mouse button is the one mouse touch (Input::kMouseFingerId); other buttons are not
// touches. Touch-screen fingers are touches of their own, and the mouse events SDL makes up from
// them are dropped so that a finger is never counted twice.

#include <SDL.h>
#include <optional>

namespace kelv {

struct DesktopEvents {
    bool quitRequested = false;        // the window was closed, or the session asked the app to end
    bool resized = false;              // the window changed size: read the new size
    std::optional<bool> focusChanged;  // the last focus change (true: the app has the focus)
};

class SdlEventTranslator {
public:
    // The window's size in window units and in drawable pixels.
    void SetWindowSize(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);

    // Feeds Input and notes in `out` what the frame loop must do.
    void Translate(const SDL_Event& event, DesktopEvents& out);

    // The screen point (drawable pixels, origin bottom left) of a point in window units.
    float ToScreenX(float windowX) const;
    float ToScreenY(float windowY) const;

private:
    int mWindowWidth = 1;
    int mWindowHeight = 1;
    int mDrawableWidth = 1;
    int mDrawableHeight = 1;
};

}  // namespace kelv
