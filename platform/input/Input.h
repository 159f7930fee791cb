#pragma once
// Touches, the mouse, the scroll wheel and typed text, as the app reads them once per frame.
//
// The window back end (or a test) feeds raw events as they arrive; Input::BeginFrame, called once
// before every Engine::Step, turns what was fed into this frame's state, which then stays the same
// for the whole frame. Positions are screen pixels with the origin at the bottom left, y up.
//
// Phases follow the device's fingers:
//   Began in the first frame of a touch, then Moved (it moved since the previous frame) or
//   Stationary, and Ended (lifted) or Canceled (taken by the system) in its last frame; the touch
//   is gone from the frame after that. A touch changes phase at most once per frame: a finger that
//   goes down and up between two frames is Began in one frame and Ended in the next, so a quick tap
//   is never lost.
// On desktop the primary mouse button is one touch (finger id kMouseFingerId) while it is held.
//
// State belongs to the current engine: a new engine starts with no touches and nothing fed.

#include "platform/math/Math.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kelv {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    Vector2 position{0.f};       // this frame
    Vector2 deltaPosition{0.f};  // since the previous frame; zero in the first frame
    TouchPhase phase = TouchPhase::Canceled;

    // Began, Moved or Stationary: the finger is on the screen.
    bool IsDown() const { return phase != TouchPhase::Ended && phase != TouchPhase::Canceled; }
};

// Editing keys that reach the typed text as control characters ("\b" and "\n").
enum class InputKey { Backspace, Return };

class Input {
public:
    static constexpr int kMouseFingerId = -1;
    // More fingers than any screen reports; further ones are ignored.
    static constexpr size_t kMaxTouches = 32;
    // Events fed between two frames beyond this are dropped (moves of one finger are merged first).
    static constexpr size_t kMaxQueuedEvents = 4096;
    // Typed text kept per frame, in bytes.
    static constexpr size_t kMaxTextBytes = 4096;
    // What one notch of a mouse wheel adds to the scroll-wheel axis.
    static constexpr float kScrollWheelPerNotch = 0.1f;

    // ========================================================================================
    // [SECTION] This frame (valid from one BeginFrame to the next)
    // ========================================================================================
    static int GetTouchCount();
    // In the order the fingers went down. An index outside 0..count-1 gives a Canceled touch.
    static Touch GetTouch(int index);
    static const std::vector<Touch>& GetTouches();
    // The position of the last mouse or touch event: where the pointer is.
    static Vector2 GetMousePosition();
    // The wheel's movement in this frame: +0.1 per notch away from the user.
    static float GetScrollWheelAxis();
    // Text typed in this frame, valid UTF-8; "\b" for a backspace and "\n" for a return.
    static const std::string& GetInputString();

    // On by default. Off: while a finger is down, further fingers are ignored until they lift;
    // touches already down stay.
    static bool IsMultiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    // ========================================================================================
    // [SECTION] Feeding (the back end or a test; takes effect at the next BeginFrame)
    // ========================================================================================
    // Events with a position that is not finite are ignored, and so are events for a finger that
    // is not down (a move or lift without a press) and touch events naming kMouseFingerId.
    static void FeedTouchBegan(int fingerId, Vector2 position);
    static void FeedTouchMoved(int fingerId, Vector2 position);
    static void FeedTouchEnded(int fingerId, Vector2 position);
    static void FeedTouchCanceled(int fingerId);
    // The primary mouse button, as the touch kMouseFingerId.
    static void FeedMouseButton(bool down, Vector2 position);
    static void FeedMouseMoved(Vector2 position);
    // In axis units (kScrollWheelPerNotch per notch); a value that is not finite is ignored.
    static void FeedScrollWheel(float axis);
    // Invalid UTF-8 and control characters are dropped.
    static void FeedText(std::string_view utf8);
    static void FeedKey(InputKey key);

    // Makes what was fed this frame's state. Once per frame, before Engine::Step.
    static void BeginFrame();
    // Counts BeginFrame calls: readers that run once per frame use it to take each frame's touches
    // once, even if the engine steps more often than input is read.
    static uint64_t GetFrameNumber();
    // Forgets every touch and everything fed; multi-touch back on.
    static void Reset();
};

}  // namespace kelv
