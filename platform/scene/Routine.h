#pragma once
// Routines: C++20 coroutines owned by a component, the engine's way of waiting across frames.
//
//   Routine Blink() { while (true) { Toggle(); co_await WaitSeconds{0.5f}; } }
//   ...  StartRoutine(Blink());
//
// A routine runs synchronously up to its first co_await when it is created; the engine resumes it
// afterwards, once per frame at most, after every Update and before LateUpdate (end-of-frame waits:
// after LateUpdate). It stops for good when its component is destroyed or its object deactivated,
// so a member-function routine may use `this` freely. `co_await OtherRoutine()` waits for a nested
// routine to finish. An exception leaving a routine is logged and ends that routine only.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>

namespace kelv {

class Routine {
public:
    enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, EndOfFrame, Child };

    struct promise_type {
        WaitKind wait = WaitKind::None;
        uint64_t readyFrame = 0;  // the first frame in which the wait may end
        double readyTime = 0.0;   // scaled or unscaled time, by kind
        std::coroutine_handle<promise_type> child;  // owned: destroyed with this frame
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
        ~promise_type() {
            if (child) child.destroy();
        }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : mHandle(h) {}
    Routine(Routine&& other) noexcept : mHandle(other.mHandle) { other.mHandle = nullptr; }
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            mHandle = other.mHandle;
            other.mHandle = nullptr;
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Done() const { return !mHandle || mHandle.done(); }
    Handle Release() {
        Handle h = mHandle;
        mHandle = nullptr;
        return h;
    }

    // Awaiting a routine waits until it has finished.
    bool await_ready() const noexcept { return Done(); }
    void await_suspend(Handle parent) noexcept {
        parent.promise().wait = WaitKind::Child;
        parent.promise().child = Release();
    }
    void await_resume() const noexcept {}

private:
    void Reset() {
        if (mHandle) mHandle.destroy();
        mHandle = nullptr;
    }
    Handle mHandle;
};

// Resume in the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Resume once this many seconds of scaled time have passed (never in the same frame).
struct WaitSeconds {
    float seconds = 0.f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// The same in unscaled time: goes on while the time scale is 0.
struct WaitSecondsRealtime {
    float seconds = 0.f;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Resume at the end of this frame, after every LateUpdate.
struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace kelv
