/*
 * Feeds hand-made SDL events through the translator and reads the outcome from two places:
 * touches, mouse position, wheel and typed text from Input, and quit, focus and resize from the
 * returned DesktopEvents. Positions change from SDL's top-left origin to a bottom-left one, in
 * drawable pixels. Input is read after Feed has begun a new frame, so one Feed call stands for one
 * frame.
 */
#include "platform/desktop/SdlEventTranslator.h"
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"

#include <cstring>
#include <gtest/gtest.h>

namespace kelv {
namespace {

// Synthetic SDL events, as the window would deliver them; no display is needed.
SDL_Event MouseButton(bool down, int x, int y, uint8_t button = SDL_BUTTON_LEFT, uint32_t which = 0) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}
SDL_Event MouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}
SDL_Event Wheel(float notches, bool flipped = false) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // The cast drops the fraction, so half a notch gives 0 here and only preciseY carries it. A
    // translator reading y would miss such small movements.
    e.wheel.y = static_cast<int>(notches);
    e.wheel.preciseY = notches;
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}
SDL_Event WindowEvent(uint8_t what, int data1 = 0, int data2 = 0) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}
SDL_Event Finger(uint32_t type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    // SDL gives finger positions as fractions of the window, not in window units as for the mouse.
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}
SDL_Event Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    return e;
}

class SdlEventTranslatorTest : public ::testing::Test {
protected:
    // Window and drawable have the same size, so the scale is 1 unless a test sets another.
    void SetUp() override { mTranslator.SetWindowSize(800, 600, 800, 600); }
    // Translates the events into one result, in order, and then begins the frame that makes them
    // visible through Input. An empty list simply moves on by one frame. The result is new on each
    // call, so flags do not carry over.
    DesktopEvents Feed(std::initializer_list<SDL_Event> events) {
        DesktopEvents out;
        for (const SDL_Event& e : events) mTranslator.Translate(e, out);
        Input::BeginFrame();
        return out;
    }

    Engine mEngine;
    SdlEventTranslator mTranslator;
};

TEST_F(SdlEventTranslatorTest, TheLeftButtonIsOneTouchWithYFlippedToTheBottomLeft) {
    Feed({MouseButton(true, 10, 0)});
    ASSERT_EQ(Input::GetTouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, Input::kMouseFingerId);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(10.f, 599.f));  // the top row

    Feed({MouseMotion(30, 599)});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(30.f, 0.f));  // the bottom row

    Feed({MouseButton(false, 30, 599)});
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    // An ended touch is reported for one frame and is gone in the next.
    Feed({});
    EXPECT_EQ(Input::GetTouchCount(), 0);
}

TEST_F(SdlEventTranslatorTest, OtherButtonsAndMouseEventsMadeUpFromFingersAreNoTouch) {
    Feed({MouseButton(true, 10, 10, SDL_BUTTON_RIGHT),
          MouseButton(true, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)});
    // Fingers already arrive as finger events; counting the mouse events SDL derives from them
    // would double each touch.
    EXPECT_EQ(Input::GetTouchCount(), 0);
    Feed({MouseMotion(100, 100)});
    EXPECT_EQ(Input::GetMousePosition(), Vector2(100.f, 499.f));
}

TEST_F(SdlEventTranslatorTest, FingersAreTouchesOfTheirOwn) {
    Feed({Finger(SDL_FINGERDOWN, 7, 0.25f, 0.25f), Finger(SDL_FINGERDOWN, 8, 0.5f, 1.f)});
    ASSERT_EQ(Input::GetTouchCount(), 2);
    // 0.25 * 800 = 200, and 600 - 0.25 * 600 = 450. Fractions are flipped against the full height,
    // while mouse rows are flipped against the last row, 599.
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(200.f, 450.f));
    EXPECT_EQ(Input::GetTouch(1).position, Vector2(400.f, 0.f));
    EXPECT_NE(Input::GetTouch(0).fingerId, Input::GetTouch(1).fingerId);
    Feed({Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f), Finger(SDL_FINGERUP, 8, 0.5f, 1.f)});
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(400.f, 300.f));
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Ended);
    // An id that would read as the mouse's once narrowed stays a finger.
    Feed({Finger(SDL_FINGERDOWN, -1, 0.1f, 0.1f)});
    for (const Touch& t : Input::GetTouches()) EXPECT_NE(t.fingerId, Input::kMouseFingerId);
}

TEST_F(SdlEventTranslatorTest, WheelNotchesAreScaledAndPointAwayFromTheUser) {
    struct Case {
        float notches;
        bool flipped;
        float axis;
    };
    // One notch is 0.1 on the axis, and a flipped wheel reverses the sign. The value stands for a
    // single frame: after -0.2 the next case reads -0.1, not a sum.
    const Case cases[] = {{1.f, false, 0.1f}, {-2.f, false, -0.2f}, {1.f, true, -0.1f}, {0.5f, false, 0.05f}};
    for (const Case& c : cases) {
        Feed({Wheel(c.notches, c.flipped)});
        EXPECT_FLOAT_EQ(Input::GetScrollWheelAxis(), c.axis) << c.notches << (c.flipped ? " flipped" : "");
    }
}

TEST_F(SdlEventTranslatorTest, TypedTextAndEditingKeysReachTheTypedText) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "é1");
    SDL_Event unterminated{};
    unterminated.type = SDL_TEXTINPUT;
    // Fills the array to its end, so the translator has to stop at the array size and not search
    // for a terminator beyond it.
    std::memset(unterminated.text.text, 'z', sizeof(unterminated.text.text));  // no terminator at all
    // Backspace and return arrive as keys and become "\b" and "\n". The A key adds nothing, since
    // letters come as text input and would otherwise be typed twice.
    Feed({text, Key(SDLK_BACKSPACE), Key(SDLK_RETURN), Key(SDLK_a), unterminated});
    EXPECT_EQ(Input::GetInputString(), "é1\b\n" + std::string(sizeof(unterminated.text.text), 'z'));
}

TEST_F(SdlEventTranslatorTest, ClosingResizingAndFocusAreReportedToTheFrameLoop) {
    EXPECT_FALSE(Feed({MouseMotion(1, 1)}).quitRequested);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_TRUE(Feed({quit}).quitRequested);
    EXPECT_TRUE(Feed({WindowEvent(SDL_WINDOWEVENT_CLOSE)}).quitRequested);

    const DesktopEvents focus =
        Feed({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
    // Two focus changes in one pump leave only the last one.
    EXPECT_EQ(focus.focusChanged, std::optional<bool>(true));

    // Events after a resize in the same pump already use the new height.
    const DesktopEvents resized =
        Feed({WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 400, 300), MouseMotion(0, 0)});
    EXPECT_TRUE(resized.resized);
    // 300 - 1 - 0 = 299; the old height would have given 599.
    EXPECT_EQ(Input::GetMousePosition(), Vector2(0.f, 299.f));
}

TEST_F(SdlEventTranslatorTest, WindowUnitsAreScaledToDrawablePixelsOnDenseDisplays) {
    mTranslator.SetWindowSize(400, 300, 800, 600);
    Feed({MouseMotion(100, 0)});
    // The scale is 2, so x is 100 * 2 = 200. The row is flipped in window units first and scaled
    // afterwards: (300 - 1 - 0) * 2 = 598. Flipping in drawable pixels would give 599.
    EXPECT_EQ(Input::GetMousePosition(), Vector2(200.f, 598.f));
}

}  // namespace
}  // namespace kelv
