/*
 * Turns each new frame of touches into gesture states. Update passes the touches and the elapsed
 * time to ProcessTouches, which hands them to the recogniser's own OnTouches; SetState then tells
 * the listeners. The two-finger recogniser keeps two sets of spans, one from when the pair was
 * first seen and one from the last update, and derives its multipliers from the first and its
 * deltas from the second. Those values must be written before SetState, because handlers read them
 * during the call.
 */
#include "platform/input/GestureRecognizer.h"

#include "platform/scene/Engine.h"

#include <algorithm>
#include <cmath>

namespace kelv {

namespace {
bool gShowTouches = false;

// The change from `before` to `now`, relative to `before`, with small spans held at the minimum.
float RelativeChange(float now, float before) {
    // A span growing from 20 to 35 gives 15 / 50 = 0.3, not 0.75; the floor also prevents division
    // by zero.
    return (now - before) / std::max(before, TwoTouchGestureRecognizer::kMinimumSpanPixels);
}
}  // namespace

const char* GestureKindName(GestureKind kind) {
    switch (kind) {
        case GestureKind::Tap:
            return "TapGestureRecognizer";
        case GestureKind::Pan:
            return "PanGestureRecognizer";
        case GestureKind::Pinch:
            return "PinchGestureRecognizer";
        case GestureKind::Scale:
            return "ScaleGestureRecognizer";
    }
    return "GestureRecognizer";
}

bool GestureRecognizer::GetShowTouches() { return gShowTouches; }
void GestureRecognizer::SetShowTouches(bool show) { gShowTouches = show; }

void GestureRecognizer::Update() {
    // Elapsed time still counts in a frame without new input, so a held finger times out.
    if (Input::GetFrameNumber() == mInputFrame) {
        // The time is carried over to the next frame with input, and the same touches are not
        // processed twice.
        mPendingSeconds += Time::UnscaledDeltaTime();
        return;
    }
    mInputFrame = Input::GetFrameNumber();
    const float seconds = mPendingSeconds + Time::UnscaledDeltaTime();
    mPendingSeconds = 0.f;
    ProcessTouches(Input::GetTouches(), seconds);
}

void GestureRecognizer::ProcessTouches(const std::vector<Touch>& touches, float unscaledDeltaTime) {
    // Ended stays readable until the next touches are processed, and is cleared first so that they
    // can start a new gesture.
    if (mState == GestureState::Ended) ResetState();
    OnTouches(touches, std::isfinite(unscaledDeltaTime) && unscaledDeltaTime > 0.f ? unscaledDeltaTime : 0.f);
}

void GestureRecognizer::SetState(GestureState state) {
    // Stored before the listeners run, so GetState inside a handler already gives the new state.
    mState = state;
    if (state == GestureState::Began || state == GestureState::Executing || state == GestureState::Ended) {
        OnStateUpdated.Invoke(*this);
    }
}

std::vector<Touch> GestureRecognizer::DownTouches(const std::vector<Touch>& touches) {
    std::vector<Touch> down;
    for (const Touch& t : touches) {
        if (t.IsDown()) down.push_back(t);
    }
    return down;
}

std::vector<int> GestureRecognizer::FingerIds(const std::vector<Touch>& touches) {
    std::vector<int> ids;
    for (const Touch& t : touches) ids.push_back(t.fingerId);
    // Sorted so that the same fingers compare equal whatever order they are reported in.
    std::sort(ids.begin(), ids.end());
    return ids;
}

Vector2 GestureRecognizer::Centroid(const std::vector<Touch>& touches) {
    if (touches.empty()) return Vector2{0.f};
    Vector2 sum{0.f};
    for (const Touch& t : touches) sum += t.position;
    return sum / static_cast<float>(touches.size());
}

// ---------------------------------------------------------------------------------------------
// Two fingers

TwoTouchGestureRecognizer::Spans TwoTouchGestureRecognizer::Measure(const std::vector<Touch>& two) {
    // Needs at least two touches; OnTouches checks the count first.
    const Vector2 d = two[1].position - two[0].position;
    return Spans{glm::length(d), std::abs(d.x), std::abs(d.y)};
}

void TwoTouchGestureRecognizer::Compute(const Spans& now) {
    // Must run before mPrevious is overwritten. With start 100, previous 150 and now 180, the
    // delta is 30 / 150 = 0.2 and the multiplier 1 + 80 / 100 = 1.8.
    mDeltaScale = RelativeChange(now.distance, mPrevious.distance);
    mDeltaScaleX = RelativeChange(now.x, mPrevious.x);
    mDeltaScaleY = RelativeChange(now.y, mPrevious.y);
    mScaleMultiplier = 1.f + RelativeChange(now.distance, mStart.distance);
    mScaleMultiplierX = 1.f + RelativeChange(now.x, mStart.x);
    mScaleMultiplierY = 1.f + RelativeChange(now.y, mStart.y);
}

void TwoTouchGestureRecognizer::OnTouches(const std::vector<Touch>& touches, float) {
    const std::vector<Touch> down = DownTouches(touches);
    if (GetState() == GestureState::Failed) ResetState();

    if (down.size() != 2) {
        // Forgetting the pair makes the next two fingers measure afresh, even if they carry the
        // same ids.
        mFingerIds.clear();
        if (IsExecuting()) {
            mDelta = Vector2{0.f};
            mDeltaScale = mDeltaScaleX = mDeltaScaleY = 0.f;
            SetState(GestureState::Ended);
        }
        return;
    }

    const Spans now = Measure(down);
    const Vector2 focus = Centroid(down);
    const std::vector<int> ids = FingerIds(down);
    if (ids != mFingerIds) {
        // Another pair of fingers: measure from here, without a jump.
        const bool wasExecuting = IsExecuting();
        // A swap during a gesture ends it here; the new pair must then cross the threshold from
        // this baseline to begin another.
        mFingerIds = ids;
        mStart = mPrevious = now;
        mPreviousFocus = mFocus = focus;
        if (wasExecuting) {
            mDelta = Vector2{0.f};
            mDeltaScale = mDeltaScaleX = mDeltaScaleY = 0.f;
            SetState(GestureState::Ended);
        }
        return;
    }

    if (GetState() == GestureState::Possible) {
        // From a start of 200 with a threshold of 10, 209 still waits while 210 or 190 begins. The
        // previous values advance during the wait, so the first delta covers one step only, while
        // the multiplier covers the whole change since the start.
        if (std::abs(now.distance - mStart.distance) < mThresholdPixels) {
            mPrevious = now;
            mPreviousFocus = focus;
            return;
        }
        mFocus = focus;
        mDelta = focus - mPreviousFocus;
        Compute(now);
        mPrevious = now;
        mPreviousFocus = focus;
        SetState(GestureState::Began);
        return;
    }

    // The parts are compared as well because turning the fingers at a constant distance changes x
    // and y alone. Without movement nothing is raised, and the last deltas stay as they were.
    const bool moved = now.distance != mPrevious.distance || now.x != mPrevious.x || now.y != mPrevious.y ||
                       focus != mPreviousFocus;
    if (!moved) return;
    mFocus = focus;
    mDelta = focus - mPreviousFocus;
    Compute(now);
    mPrevious = now;
    mPreviousFocus = focus;
    SetState(GestureState::Executing);
}

}  // namespace kelv
