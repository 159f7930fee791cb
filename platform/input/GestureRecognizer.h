#pragma once
// Touch gestures: the base of the tap, pan, pinch-zoom and scale recognisers.
//
// A recogniser is a component placed in a scene; once per frame, early in the update phase, it
// reads the frame's touches (Input) and raises OnStateUpdated on each update of its gesture, with
// itself as the argument. A handler reads the state (still executing, or ended), the focus point
// and the movement since the last update in screen pixels, and the kind's own values (a handler
// given the wrong kind can tell from GetKind).
//
// States: Possible (waiting; never raised), Began and Executing (raised on the update that starts
// the gesture and on every later update with movement), Ended (raised once at the end), Failed
// (not raised; the recogniser waits until it may start again).

#include "platform/input/Input.h"
#include "platform/input/Multicast.h"
#include "platform/math/Math.h"
#include "platform/scene/SceneObject.h"

#include <cstdint>
#include <vector>

namespace kelv {

enum class GestureKind { Tap, Pan, Pinch, Scale };
enum class GestureState { Possible, Began, Executing, Ended, Failed };

const char* GestureKindName(GestureKind kind);

class GestureRecognizer : public Component {
public:
    GestureKind GetKind() const { return mKind; }
    GestureState GetState() const { return mState; }
    // Began or Executing.
    bool IsExecuting() const { return mState == GestureState::Began || mState == GestureState::Executing; }

    // Where the gesture is: the centre of its touches, in screen pixels.
    Vector2 GetFocus() const { return mFocus; }
    float GetFocusX() const { return mFocus.x; }
    float GetFocusY() const { return mFocus.y; }
    // How far the focus moved since the last update, in pixels; zero on Ended.
    Vector2 GetDelta() const { return mDelta; }
    float GetDeltaX() const { return mDelta.x; }
    float GetDeltaY() const { return mDelta.y; }

    // Raised on every update of the gesture (Began, Executing, Ended).
    Multicast<GestureRecognizer&> OnStateUpdated;

    // Whether a window back end draws markers where the fingers are. Process-wide; off at first.
    static bool GetShowTouches();
    static void SetShowTouches(bool show);

    // One update from these touches; Update does this with Input's. For back ends and tests.
    void ProcessTouches(const std::vector<Touch>& touches, float unscaledDeltaTime);

    // Gestures are seen before the app's own per-frame updates.
    int ExecutionOrder() const override { return -100; }

protected:
    explicit GestureRecognizer(GestureKind kind) : mKind(kind) {}

    virtual void OnTouches(const std::vector<Touch>& touches, float unscaledDeltaTime) = 0;

    // Moves to `state`; raises OnStateUpdated for Began, Executing and Ended.
    void SetState(GestureState state);
    // Quietly back to Possible (after Ended or Failed).
    void ResetState() { mState = GestureState::Possible; }

    // The touches still down, and the finger ids of them in order.
    static std::vector<Touch> DownTouches(const std::vector<Touch>& touches);
    static std::vector<int> FingerIds(const std::vector<Touch>& touches);
    static Vector2 Centroid(const std::vector<Touch>& touches);

    void Update() override;

    Vector2 mFocus{0.f};
    Vector2 mDelta{0.f};

private:
    GestureKind mKind;
    GestureState mState = GestureState::Possible;
    uint64_t mInputFrame = 0;  // the Input frame last processed
    float mPendingSeconds = 0.f;
};

// Two fingers: what the pinch-zoom and the scale recognisers share. The gesture begins once the
// distance between the fingers has changed by the threshold since they went down, and ends when
// there are no longer exactly two fingers down.
class TwoTouchGestureRecognizer : public GestureRecognizer {
public:
    // Spans (the distance, and its horizontal and vertical parts) below this count as this much,
    // so that a pinch along one axis gives no wild value along the other.
    static constexpr float kMinimumSpanPixels = 50.f;

    float GetThresholdPixels() const { return mThresholdPixels; }
    void SetThresholdPixels(float pixels) { mThresholdPixels = pixels > 0.f ? pixels : 0.f; }

protected:
    explicit TwoTouchGestureRecognizer(GestureKind kind) : GestureRecognizer(kind) {}
    void OnTouches(const std::vector<Touch>& touches, float unscaledDeltaTime) override;

    // Relative to the last update (0: no change).
    float mDeltaScale = 0.f, mDeltaScaleX = 0.f, mDeltaScaleY = 0.f;
    // Relative to when the fingers went down (1: no change).
    float mScaleMultiplier = 1.f, mScaleMultiplierX = 1.f, mScaleMultiplierY = 1.f;

private:
    struct Spans {
        float distance = 0.f, x = 0.f, y = 0.f;
    };
    static Spans Measure(const std::vector<Touch>& two);
    void Compute(const Spans& now);

    float mThresholdPixels = 10.f;
    std::vector<int> mFingerIds;
    Spans mStart, mPrevious;
    Vector2 mPreviousFocus{0.f};
};

}  // namespace kelv
