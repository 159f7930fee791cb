#pragma once
// The window the cameras draw into: its size in pixels. Cameras turn their normalised viewport
// rectangles into pixels with it, so the back end that owns the window sets it whenever the window
// changes size. 1280 x 720 until then; a new engine starts from that again.

namespace kelv {

class Screen {
public:
    static constexpr int kDefaultWidth = 1280;
    static constexpr int kDefaultHeight = 720;

    static int GetWidth();
    static int GetHeight();
    // Sizes below 0 are refused (nothing changes); 0 is a minimised window.
    static bool SetSize(int width, int height);
};

}  // namespace kelv
