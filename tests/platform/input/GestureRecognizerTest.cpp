/*
 * Feeds touches into Input and checks which states the tap, pan, pinch and scale recognizers
 * report, and with what focus, movement and scale. Add hooks Record to a recognizer, Record copies
 * its values into mSeen on each update, and the tests compare that log with the expected sequence.
 * Touches that were fed reach the recognizers only when Frame begins an input frame and steps the
 * engine, so moves of two fingers fed before one Frame are seen together.
 */
#include "platform/input/GestureRecognizer.h"
#include "platform/input/PanGestureRecognizer.h"
#include "platform/input/PinchGestureRecognizer.h"
#include "platform/input/ScaleGestureRecognizer.h"
#include "platform/input/TapGestureRecognizer.h"
#include "platform/scene/Engine.h"

#include <gtest/gtest.h>
#include <vector>

namespace kelv {
namespace {

// What a handler saw on one update.
struct Seen {
    GestureState state;
    Vector2 focus;
    Vector2 delta;
    float value = 0.f;  // the kind's own value, where it has one
    // The same quantity measured along x alone.
    float valueX = 0.f;
};

// The members are public because the lambdas in a test's case table call Frame through a plain
// GestureTest reference, which protected access would not allow.
class GestureTest : public ::testing::Test {
public:
    template <class T>
    T* Add() {
        SceneObject* object = SceneObject::Create(TypeNameOf<T>());
        T* recognizer = object->AddComponent<T>();
        // All recognizers of a test write into the one log, in the order in which they report.
        recognizer->OnStateUpdated.Add([this](GestureRecognizer& g) { Record(g); });
        return recognizer;
    }
    void Record(GestureRecognizer& g) {
        // The values are copied at the time of the call, because the recognizer goes on changing
        // them with later updates.
        Seen seen{g.GetState(), g.GetFocus(), g.GetDelta()};
        // Tap and pan recognizers match neither cast and leave both values at 0.
        if (auto* pinch = dynamic_cast<PinchGestureRecognizer*>(&g)) {
            seen.value = pinch->GetDeltaScale();
            seen.valueX = pinch->GetDeltaScaleX();
        } else if (auto* scale = dynamic_cast<ScaleGestureRecognizer*>(&g)) {
            seen.value = scale->GetScaleMultiplier();
            seen.valueX = scale->GetScaleMultiplierX();
        }
        mSeen.push_back(seen);
    }
    // Input has to begin its frame first, or the step would still see the previous touches. Each
    // call also adds 0.125 s to the time a tap has been held.
    void Frame() {
        Input::BeginFrame();
        mEngine.Step(0.125f);
    }
    std::vector<GestureState> States() const {
        std::vector<GestureState> states;
        for (const Seen& s : mSeen) states.push_back(s.state);
        return states;
    }

    Engine mEngine;
    std::vector<Seen> mSeen;
};

using StateList = std::vector<GestureState>;

TEST_F(GestureTest, ATapIsReportedOnceWhenTheFingerLifts) {
    Add<TapGestureRecognizer>();
    Input::FeedTouchBegan(0, {100.f, 200.f});
    Frame();
    // A shift of (4, 3) is 5 pixels, small enough for the touch to remain a tap.
    Input::FeedTouchMoved(0, {104.f, 203.f});
    Frame();
    EXPECT_TRUE(mSeen.empty());
    Input::FeedTouchEnded(0, {105.f, 203.f});
    Frame();
    // The extra frame shows that the tap is not reported a second time.
    Frame();
    ASSERT_EQ(States(), (StateList{GestureState::Ended}));
    // The focus is where the finger lifted, not where it went down.
    EXPECT_EQ(mSeen[0].focus, Vector2(105.f, 203.f));
}

TEST_F(GestureTest, WhatIsNotATapIsNeverReported) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas capture nothing and are given the fixture as an
        // argument.
        void (*fingers)(GestureTest&);
    };
    const Case cases[] = {
        {"moved as far as the threshold",
         [](GestureTest& t) {
             Input::FeedTouchBegan(0, {0.f, 0.f});
             t.Frame();
             // Exactly 10 pixels is already too far. The finger then lifts where it started, so
             // the recognizer must remember the excursion; comparing only start and end would call
             // this a tap.
             Input::FeedTouchMoved(0, {10.f, 0.f});
             t.Frame();
             Input::FeedTouchEnded(0, {0.f, 0.f});
             t.Frame();
         }},
        {"held longer than the maximum",
         [](GestureTest& t) {
             Input::FeedTouchBegan(0, {0.f, 0.f});
             for (int i = 0; i < 5; ++i) t.Frame();  // 0.625 s
             Input::FeedTouchEnded(0, {0.f, 0.f});
             t.Frame();
         }},
        {"a second finger came down",
         [](GestureTest& t) {
             Input::FeedTouchBegan(0, {0.f, 0.f});
             t.Frame();
             Input::FeedTouchBegan(1, {50.f, 0.f});
             t.Frame();
             Input::FeedTouchEnded(1, {50.f, 0.f});
             // Both fingers lift in the same frame; a touch that once had company must not turn
             // into a tap when it ends.
             Input::FeedTouchEnded(0, {0.f, 0.f});
             t.Frame();
         }},
        {"the touch was cancelled",
         [](GestureTest& t) {
             Input::FeedTouchBegan(0, {0.f, 0.f});
             t.Frame();
             Input::FeedTouchCanceled(0);
             t.Frame();
         }},
    };
    // One recognizer goes through all the cases, so each of them must also leave it ready for the
    // next.
    Add<TapGestureRecognizer>();
    for (const Case& c : cases) {
        c.fingers(*this);
        Frame();
        Frame();
        EXPECT_TRUE(mSeen.empty()) << c.what;
        // Keeps a report from one case from being blamed on the cases after it.
        mSeen.clear();
    }
    // After all that, a clean tap still works.
    Input::FeedTouchBegan(0, {1.f, 1.f});
    Frame();
    Input::FeedTouchEnded(0, {1.f, 1.f});
    Frame();
    EXPECT_EQ(States(), (StateList{GestureState::Ended}));
}

TEST_F(GestureTest, APanBeginsPastTheThresholdAndReportsMovementSinceTheLastUpdate) {
    Add<PanGestureRecognizer>();
    Input::FeedTouchBegan(0, {100.f, 100.f});
    Frame();
    Input::FeedTouchMoved(0, {106.f, 100.f});
    Frame();
    EXPECT_TRUE(mSeen.empty()) << "6 px is below the threshold";
    Input::FeedTouchMoved(0, {112.f, 100.f});
    Frame();
    Frame();  // no movement: no update
    Input::FeedTouchMoved(0, {112.f, 90.f});
    Frame();
    Input::FeedTouchEnded(0, {112.f, 90.f});
    Frame();
    ASSERT_EQ(States(), (StateList{GestureState::Began, GestureState::Executing, GestureState::Ended}));
    // The finger is 12 pixels from its start, but the first delta is only the step from 106 to
    // 112: what was moved below the threshold is not made up for.
    EXPECT_EQ(mSeen[0].delta, Vector2(6.f, 0.f));
    EXPECT_EQ(mSeen[0].focus, Vector2(112.f, 100.f));
    EXPECT_EQ(mSeen[1].delta, Vector2(0.f, -10.f));
    // The finger lifted where it already was, so the end adds no movement.
    EXPECT_EQ(mSeen[2].delta, Vector2(0.f));
    EXPECT_EQ(mSeen[2].focus, Vector2(112.f, 90.f));
}

TEST_F(GestureTest, APanForOneFingerEndsWhenASecondComesDown) {
    Add<PanGestureRecognizer>();
    Input::FeedTouchBegan(0, {0.f, 0.f});
    Frame();
    Input::FeedTouchMoved(0, {20.f, 0.f});
    Frame();
    Input::FeedTouchBegan(1, {200.f, 0.f});
    Frame();
    // Both fingers move far, yet nothing follows the end: the pan does not start again although
    // the first finger never lifted.
    Input::FeedTouchMoved(0, {40.f, 0.f});
    Input::FeedTouchMoved(1, {240.f, 0.f});
    Frame();
    EXPECT_EQ(States(), (StateList{GestureState::Began, GestureState::Ended}));
}

TEST_F(GestureTest, ATwoFingerPanDoesNotJumpWhenTheFingersChange) {
    auto* pan = Add<PanGestureRecognizer>();
    // Allows one or two fingers, so the second one joins the pan instead of ending it.
    pan->SetTouchCountRange(1, 2);
    Input::FeedTouchBegan(0, {0.f, 0.f});
    Frame();
    Input::FeedTouchMoved(0, {20.f, 0.f});
    Frame();
    Input::FeedTouchBegan(1, {200.f, 0.f});  // the centre jumps to (110, 0)
    Frame();
    Input::FeedTouchMoved(0, {30.f, 0.f});
    Input::FeedTouchMoved(1, {210.f, 0.f});
    Frame();
    // The frame in which the second finger landed gives no entry: a jump of the centre is not
    // movement.
    ASSERT_EQ(States(), (StateList{GestureState::Began, GestureState::Executing}));
    // The centre goes from (110, 0) to ((30 + 210) / 2, 0) = (120, 0), which is 10 pixels.
    EXPECT_EQ(mSeen[1].delta, Vector2(10.f, 0.f));
}

TEST_F(GestureTest, APinchReportsTheChangeOfScaleSinceTheLastUpdate) {
    auto* pinch = Add<PinchGestureRecognizer>();
    EXPECT_EQ(pinch->GetKind(), GestureKind::Pinch);
    Input::FeedTouchBegan(0, {100.f, 300.f});
    Input::FeedTouchBegan(1, {300.f, 300.f});
    Frame();
    Input::FeedTouchMoved(1, {305.f, 300.f});
    Frame();
    EXPECT_TRUE(mSeen.empty()) << "5 px change of distance is below the threshold";
    Input::FeedTouchMoved(1, {320.f, 300.f});  // 205 -> 220
    Frame();
    Input::FeedTouchMoved(0, {78.f, 300.f});  // 220 -> 242: 10 % further apart
    Frame();
    Input::FeedTouchEnded(1, {320.f, 300.f});
    Frame();
    ASSERT_EQ(States(), (StateList{GestureState::Began, GestureState::Executing, GestureState::Ended}));
    // The distance grew from 205 to 220 since the previous frame, so the change is 15 / 205. The
    // starting distance of 200 plays no part.
    EXPECT_NEAR(mSeen[0].value, 15.f / 205.f, 1e-5f);
    EXPECT_NEAR(mSeen[1].value, 0.1f, 1e-5f);
    EXPECT_NEAR(mSeen[1].valueX, 0.1f, 1e-5f);
    // The focus is the middle of the fingers, (78 + 320) / 2 = 199. It was (100 + 320) / 2 = 210
    // before, hence the delta of -11.
    EXPECT_EQ(mSeen[1].focus, Vector2(199.f, 300.f));
    EXPECT_EQ(mSeen[1].delta, Vector2(-11.f, 0.f));
    // With one finger gone there is no new distance, so the end reports no change of scale.
    EXPECT_EQ(mSeen[2].value, 0.f);
}

TEST_F(GestureTest, AVerticalPinchGivesNoWildHorizontalScale) {
    Add<PinchGestureRecognizer>();
    Input::FeedTouchBegan(0, {200.f, 100.f});
    Input::FeedTouchBegan(1, {201.f, 300.f});
    Frame();
    Input::FeedTouchMoved(1, {203.f, 400.f});
    Frame();
    ASSERT_EQ(States(), (StateList{GestureState::Began}));
    // The horizontal distance grows from 1 to 3 pixels. Divided by the real distance of 1 that
    // would be a change of 200 %; the divisor is held at the minimum span instead.
    EXPECT_NEAR(mSeen[0].valueX, 2.f / TwoTouchGestureRecognizer::kMinimumSpanPixels, 1e-5f);
}

TEST_F(GestureTest, TheScaleMultiplierCountsFromWhereTheFingersWentDown) {
    auto* scale = Add<ScaleGestureRecognizer>();
    EXPECT_EQ(scale->GetKind(), GestureKind::Scale);
    EXPECT_STREQ(GestureKindName(scale->GetKind()), "ScaleGestureRecognizer");
    Input::FeedTouchBegan(0, {100.f, 100.f});
    Input::FeedTouchBegan(1, {200.f, 100.f});
    Frame();
    Input::FeedTouchMoved(1, {250.f, 100.f});
    Frame();
    Input::FeedTouchMoved(1, {300.f, 100.f});
    Frame();
    ASSERT_EQ(States(), (StateList{GestureState::Began, GestureState::Executing}));
    // Both values are measured against the first distance of 100: 150 gives 1.5 and 200 gives 2.
    // Counted from the previous update, the second would be only 200 / 150.
    EXPECT_FLOAT_EQ(mSeen[0].value, 1.5f);
    EXPECT_FLOAT_EQ(mSeen[1].value, 2.f);
    EXPECT_FLOAT_EQ(mSeen[1].valueX, 2.f);
    // The fingers are level, so their vertical distance is 0; the multiplier stays 1 instead of
    // coming from a division by zero.
    EXPECT_FLOAT_EQ(scale->GetScaleMultiplierY(), 1.f);
}

TEST_F(GestureTest, OneFingerPanAndTwoFingerPinchDoNotShareTouches) {
    Add<PanGestureRecognizer>();
    Add<PinchGestureRecognizer>();
    Input::FeedTouchBegan(0, {100.f, 100.f});
    Input::FeedTouchBegan(1, {200.f, 100.f});
    Frame();
    Input::FeedTouchMoved(0, {50.f, 100.f});
    Input::FeedTouchMoved(1, {250.f, 100.f});
    Frame();
    // Each finger moves 50 pixels, far past the pan's threshold, but the single entry shows that
    // the pan kept out while two fingers were down.
    ASSERT_EQ(mSeen.size(), 1u);
    // A pinch reports the change, (200 - 100) / 100 = 1, and not the ratio of 2. A pan would have
    // left this value at 0.
    EXPECT_FLOAT_EQ(mSeen[0].value, 1.f);  // the pinch: 100 -> 200
}

TEST_F(GestureTest, AThrowingHandlerDoesNotStopTheOthers) {
    auto* tap = Add<TapGestureRecognizer>();
    // Record is already attached to the same event, so the log shows whether it was still called
    // for this tap.
    tap->OnStateUpdated.Add([](GestureRecognizer&) { throw std::runtime_error("handler"); }, -1);
    Input::FeedTouchBegan(0, {1.f, 1.f});
    Frame();
    Input::FeedTouchEnded(0, {1.f, 1.f});
    Frame();
    EXPECT_EQ(States(), (StateList{GestureState::Ended}));
}

}  // namespace
}  // namespace kelv
