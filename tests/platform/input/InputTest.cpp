/*
 * Feeds raw touch, mouse, wheel, key and text events into Input and checks what can be read back
 * after the next frame begins. Fed events wait in a queue, and a frame shows a touch in just one
 * phase, so a test feeds, calls Frame and then reads. Input is reached through static calls, yet a
 * new Engine starts it afresh, which is why the tests need no tidying up between them.
 */
#include "platform/input/Input.h"
#include "platform/scene/Engine.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace kelv {
namespace {

class InputTest : public ::testing::Test {
protected:
    void Frame() {
        Input::BeginFrame();
        mEngine.Step(0.125f);
    }
    // Takes a position in the list of current touches, not a finger id; past the end the phase
    // reads as Canceled.
    static TouchPhase PhaseOf(int index) { return Input::GetTouch(index).phase; }

    Engine mEngine;
};

TEST_F(InputTest, ATouchGoesThroughItsPhasesOneFrameEach) {
    // Finger 3 is the only touch and so is found at index 0: ids and indices are separate things.
    Input::FeedTouchBegan(3, {10.f, 20.f});
    Frame();
    ASSERT_EQ(Input::GetTouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    EXPECT_EQ(PhaseOf(0), TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0.f));

    Frame();
    EXPECT_EQ(PhaseOf(0), TouchPhase::Stationary);

    // Two moves within one frame are merged. The last position counts, and the delta is taken from
    // the previous frame: (15, 25) - (10, 20) = (5, 5).
    Input::FeedTouchMoved(3, {14.f, 17.f});
    Input::FeedTouchMoved(3, {15.f, 25.f});
    Frame();
    EXPECT_EQ(PhaseOf(0), TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(15.f, 25.f));
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(5.f, 5.f));

    // The lift carries its own position, so an ended touch can still have moved, here by (1, 0).
    Input::FeedTouchEnded(3, {16.f, 25.f});
    Frame();
    EXPECT_EQ(PhaseOf(0), TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(1.f, 0.f));

    // An ended touch can be read for one frame and is then gone.
    Frame();
    EXPECT_EQ(Input::GetTouchCount(), 0);
    EXPECT_EQ(PhaseOf(0), TouchPhase::Canceled) << "an index past the end gives a Canceled touch";
}

TEST_F(InputTest, AQuickTapBetweenTwoFramesIsSeenAsBeganThenEnded) {
    // These three events cannot be merged without losing a phase, so they are spread over three
    // frames, each with the position of its own event.
    Input::FeedTouchBegan(0, {5.f, 5.f});
    Input::FeedTouchEnded(0, {6.f, 5.f});
    Input::FeedTouchBegan(0, {50.f, 50.f});  // the same finger again, still before the frame
    Frame();
    ASSERT_EQ(Input::GetTouchCount(), 1);
    EXPECT_EQ(PhaseOf(0), TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(5.f, 5.f));
    Frame();
    ASSERT_EQ(Input::GetTouchCount(), 1);
    EXPECT_EQ(PhaseOf(0), TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(6.f, 5.f));
    Frame();
    ASSERT_EQ(Input::GetTouchCount(), 1);
    EXPECT_EQ(PhaseOf(0), TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(50.f, 50.f));
}

TEST_F(InputTest, TheMouseIsOneTouchWhileItsButtonIsHeld) {
    // With no button held the mouse moves its position but makes no touch.
    Input::FeedMouseMoved({100.f, 100.f});
    Frame();
    EXPECT_EQ(Input::GetTouchCount(), 0);
    EXPECT_EQ(Input::GetMousePosition(), Vector2(100.f, 100.f));

    Input::FeedMouseButton(true, {100.f, 100.f});
    Frame();
    ASSERT_EQ(Input::GetTouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, Input::kMouseFingerId);
    EXPECT_EQ(PhaseOf(0), TouchPhase::Began);

    Input::FeedMouseMoved({130.f, 90.f});
    Frame();
    EXPECT_EQ(PhaseOf(0), TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30.f, -10.f));
    EXPECT_EQ(Input::GetMousePosition(), Vector2(130.f, 90.f));

    // Releasing the button ends the touch like a lifted finger, with one frame in which it reads
    // as Ended.
    Input::FeedMouseButton(false, {130.f, 90.f});
    Frame();
    EXPECT_EQ(PhaseOf(0), TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::GetTouchCount(), 0);
}

TEST_F(InputTest, WithMultiTouchOffASecondFingerIsIgnoredUntilItLifts) {
    EXPECT_TRUE(Input::IsMultiTouchEnabled());
    Input::SetMultiTouchEnabled(false);
    Input::FeedTouchBegan(0, {1.f, 1.f});
    Frame();
    // Finger 0 is still down, so this press is dropped, and the move that follows it must not
    // bring the finger in either.
    Input::FeedTouchBegan(1, {9.f, 9.f});
    Input::FeedTouchMoved(1, {10.f, 10.f});
    Frame();
    ASSERT_EQ(Input::GetTouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 0);

    Input::FeedTouchEnded(0, {1.f, 1.f});
    Frame();
    Frame();
    EXPECT_EQ(Input::GetTouchCount(), 0) << "finger 1 went down while ignored and stays ignored";
    // The lift itself shows nothing; it only ends the ignoring. The new press in the same frame
    // can therefore begin at once.
    Input::FeedTouchEnded(1, {10.f, 10.f});
    Input::FeedTouchBegan(1, {20.f, 20.f});
    Frame();
    ASSERT_EQ(Input::GetTouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 1);

    // Takes effect for the next press, while finger 1 stays down as the first touch.
    Input::SetMultiTouchEnabled(true);
    Input::FeedTouchBegan(2, {30.f, 30.f});
    Frame();
    EXPECT_EQ(Input::GetTouchCount(), 2);
}

TEST_F(InputTest, WheelAndTypedTextLastOneFrame) {
    // Notches within one frame add up, here to 0.2. The NaN has to be dropped on entry, because
    // adding it would turn the whole sum into NaN.
    Input::FeedScrollWheel(Input::kScrollWheelPerNotch);
    Input::FeedScrollWheel(Input::kScrollWheelPerNotch);
    Input::FeedScrollWheel(std::numeric_limits<float>::quiet_NaN());
    Input::FeedText("ab");
    // Keys go into the same string as typed text, in the order fed: Backspace as \b and Return as
    // \n.
    Input::FeedKey(InputKey::Backspace);
    Input::FeedKey(InputKey::Return);
    Frame();
    EXPECT_FLOAT_EQ(Input::GetScrollWheelAxis(), 0.2f);
    EXPECT_EQ(Input::GetInputString(), "ab\b\n");
    // The next frame empties both, so a reader that skips a frame misses what was typed in it.
    Frame();
    EXPECT_EQ(Input::GetScrollWheelAxis(), 0.f);
    EXPECT_EQ(Input::GetInputString(), "");
}

TEST_F(InputTest, TypedTextKeepsOnlyValidPrintableUtf8) {
    struct Case {
        std::string fed;
        std::string kept;
    };
    // Bad bytes are removed one sequence at a time and valid neighbours are kept. The control
    // character case is split into two literals because b is a hex digit and would otherwise be
    // read as part of the escape before it.
    const Case cases[] = {
        {"K\xC3\xA4se", "K\xC3\xA4se"},            // two-byte character
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // four-byte character
        {"a\x01\x1B\x7F"
         "b",
         "ab"},                // control characters
        {"a\xC3", "a"},        // cut-off sequence
        {"\xC0\xAF", ""},      // overlong slash
        {"\xED\xA0\x80", ""},  // surrogate half
        {"\xFF\x80x", "x"},    // stray bytes
        {"a\nb\bc", "abc"},    // line breaks only come from keys
    };
    for (const Case& c : cases) {
        Input::FeedText(c.fed);
        Frame();
        // PrintToString escapes the bytes, so a failure stays readable even for text that is not
        // valid UTF-8.
        EXPECT_EQ(Input::GetInputString(), c.kept) << testing::PrintToString(c.fed);
    }
}

TEST_F(InputTest, DamagedOrStrayEventsChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One coordinate that is not finite is enough to drop the whole press, so neither finger goes
    // down.
    Input::FeedTouchBegan(0, {nan, 1.f});
    Input::FeedTouchBegan(1, {1.f, inf});
    // Fingers 7, 8 and 9 never went down, so there is no touch that these events could change or
    // create.
    Input::FeedTouchMoved(7, {1.f, 1.f});
    Input::FeedTouchEnded(8, {1.f, 1.f});
    Input::FeedTouchCanceled(9);
    // This id is reserved for the mouse; a finger that claims it is refused, which keeps the two
    // from being mixed up.
    Input::FeedTouchBegan(Input::kMouseFingerId, {1.f, 1.f});
    Input::FeedMouseMoved({nan, nan});
    Frame();
    EXPECT_EQ(Input::GetTouchCount(), 0);
    EXPECT_EQ(Input::GetMousePosition(), Vector2(0.f));

    Input::FeedTouchBegan(0, {5.f, 5.f});
    Frame();
    // The whole move is dropped, its valid y included, so the touch keeps its position and counts
    // as not having moved.
    Input::FeedTouchMoved(0, {nan, 5.f});
    Frame();
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(5.f, 5.f));
    EXPECT_EQ(PhaseOf(0), TouchPhase::Stationary);
}

TEST_F(InputTest, FingersBeyondTheLimitAreIgnored) {
    // Five presses more than the limit: the surplus is ignored, and the touches already accepted
    // are not pushed out.
    for (int finger = 0; finger < static_cast<int>(Input::kMaxTouches) + 5; ++finger) {
        Input::FeedTouchBegan(finger, {1.f, 1.f});
    }
    Frame();
    EXPECT_EQ(Input::GetTouchCount(), static_cast<int>(Input::kMaxTouches));
}

TEST_F(InputTest, AFloodOfMovesDoesNotCrowdOutTheLift) {
    Input::FeedTouchBegan(0, {0.f, 0.f});
    Frame();
    // However many moves arrive before a frame, the lift must still come through in that same
    // frame and with its own position; losing it would leave the finger down for good.
    for (int i = 0; i < 20000; ++i) Input::FeedTouchMoved(0, {static_cast<float>(i), 0.f});
    Input::FeedTouchEnded(0, {1.f, 2.f});
    Frame();
    ASSERT_EQ(Input::GetTouchCount(), 1);
    EXPECT_EQ(PhaseOf(0), TouchPhase::Ended);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(1.f, 2.f));
}

TEST_F(InputTest, ACanceledTouchKeepsItsLastPosition) {
    Input::FeedTouchBegan(4, {7.f, 8.f});
    Frame();
    // A cancel brings no position, so the touch has to keep the last one known.
    Input::FeedTouchCanceled(4);
    Frame();
    ASSERT_EQ(Input::GetTouchCount(), 1);
    EXPECT_EQ(PhaseOf(0), TouchPhase::Canceled);
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(7.f, 8.f));
}

// Uses no fixture, because the fixture's own Engine would be alive throughout. The inner scope
// destroys the first Engine before the second is made.
TEST(InputEngineTest, ANewEngineStartsWithNoTouches) {
    {
        Engine engine;
        Input::SetMultiTouchEnabled(false);
        Input::FeedTouchBegan(0, {1.f, 1.f});
        // No engine step is needed: beginning the frame alone makes the touch readable.
        Input::BeginFrame();
        EXPECT_EQ(Input::GetTouchCount(), 1);
        Input::FeedTouchBegan(1, {1.f, 1.f});  // still queued when the engine goes
    }
    Engine engine;
    EXPECT_EQ(Input::GetTouchCount(), 0);
    // The setting switched off under the first Engine must be back at its default.
    EXPECT_TRUE(Input::IsMultiTouchEnabled());
    // The touch list was already empty above; beginning a frame shows that the press left in the
    // queue is gone too.
    Input::BeginFrame();
    EXPECT_EQ(Input::GetTouchCount(), 0);
}

}  // namespace
}  // namespace kelv
