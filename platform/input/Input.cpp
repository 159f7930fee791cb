/*
 * Collects raw touch, mouse, wheel and text input between frames and turns it into one steady
 * state per frame. The Feed calls only add to a queue or to pending totals; BeginFrame replays the
 * queue against the tracked touches, settles their phases and deltas, and copies them to the list
 * the getters read. All of it lives in one InputState reached through State(), which has no lock,
 * so feeding, BeginFrame and reading belong on one thread. An event that must not show yet, such
 * as a lift in the frame of its press, stays queued for the next BeginFrame.
 */
#include "platform/input/Input.h"

#include "platform/log/Log.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace kelv {

namespace {

enum class EventKind { Began, Moved, Ended, Canceled, MouseMoved };

struct FedEvent {
    EventKind kind;
    int fingerId;
    Vector2 position;
};

// `previous` is the position at the start of the frame, the base for deltaPosition. The two flags
// hold for one frame and keep BeginFrame from replacing a Began, Ended or Canceled phase with
// Moved or Stationary.
struct TrackedTouch {
    Touch touch;
    Vector2 previous{0.f};
    bool beganNow = false;
    bool endedNow = false;
};

struct InputState {
    uint64_t generation = 0;
    std::vector<TrackedTouch> tracked;
    std::vector<Touch> touches;    // the frame's view of `tracked`
    std::set<int> ignoredFingers;  // went down while multi-touch was off
    std::vector<FedEvent> queue;
    // Limits the warning to one per frame; BeginFrame arms it again.
    bool queueFullReported = false;
    float pendingWheel = 0.f;
    std::string pendingText;
    Vector2 pointer{0.f};
    float wheel = 0.f;
    std::string text;
    bool multiTouch = true;
    uint64_t frame = 0;
};

InputState& State() {
    static InputState state;
    // A new engine (each test makes one) starts from nothing.
    const Engine* engine = Engine::Current();
    // No engine counts as generation 0, so the state is also cleared when an engine with another
    // number goes away.
    const uint64_t generation = engine ? engine->GetGeneration() : 0;
    if (generation != state.generation) {
        // Assigned in place: references handed out by GetTouches and GetInputString still name
        // live objects, but their contents are emptied.
        state = InputState{};
        state.generation = generation;
    }
    return state;
}

bool IsFinite(const Vector2& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

void Enqueue(EventKind kind, int fingerId, Vector2 position) {
    InputState& s = State();
    if (!IsFinite(position)) return;
    // Many moves of one finger between two frames only matter by their last position.
    if (kind == EventKind::Moved || kind == EventKind::MouseMoved) {
        // Only the finger's newest event may absorb the move. With Moved, Ended, Began queued, a
        // further Moved is appended after Began; rewriting the older one would carry it back
        // across the lift.
        for (auto it = s.queue.rbegin(); it != s.queue.rend(); ++it) {
            if (it->fingerId != fingerId) continue;
            if (it->kind == kind) {
                it->position = position;
                return;
            }
            break;
        }
    }
    // Tested after merging, so a move that can be merged still gets through when the queue is
    // full.
    if (s.queue.size() >= Input::kMaxQueuedEvents) {
        if (!s.queueFullReported) {
            Log::Warning(Format("Input: more than {0} events between two frames; later ones are dropped",
                                Input::kMaxQueuedEvents));
            s.queueFullReported = true;
        }
        return;
    }
    s.queue.push_back(FedEvent{kind, fingerId, position});
}

// The pointer leads into `tracked`, so it is good only until that vector grows or loses an
// element.
TrackedTouch* Find(InputState& s, int fingerId) {
    for (TrackedTouch& t : s.tracked) {
        if (t.touch.fingerId == fingerId) return &t;
    }
    return nullptr;
}

// A touch that ended in this frame is still in `tracked` but does not count, so another finger can
// take its place at once.
size_t DownCount(const InputState& s) {
    return static_cast<size_t>(std::count_if(s.tracked.begin(), s.tracked.end(),
                                             [](const TrackedTouch& t) { return t.touch.IsDown(); }));
}

// The length of the valid UTF-8 sequence at `i`, or 0.
size_t Utf8SequenceLength(std::string_view text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    size_t length = 0;
    uint32_t codePoint = 0;
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        return 0;
    }
    // Keeps byte() from reading past the end in the loop below; a sequence cut off by the end of
    // the text gives 0.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (byte(i + k) & 0x3F);
    }
    // Indexed by length, the smallest code point that needs that many bytes. C0 80 decodes to 0,
    // which is below 0x80, so it is refused.
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF) return 0;  // overlong or too large
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;             // surrogate halves
    return length;
}

void AppendText(std::string_view text) {
    InputState& s = State();
    for (char c : text) {
        if (s.pendingText.size() >= Input::kMaxTextBytes) return;
        s.pendingText.push_back(c);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// This frame

int Input::GetTouchCount() { return static_cast<int>(State().touches.size()); }

Touch Input::GetTouch(int index) {
    const auto& touches = State().touches;
    if (index < 0 || static_cast<size_t>(index) >= touches.size()) return Touch{};
    return touches[static_cast<size_t>(index)];
}

const std::vector<Touch>& Input::GetTouches() { return State().touches; }
Vector2 Input::GetMousePosition() { return State().pointer; }
float Input::GetScrollWheelAxis() { return State().wheel; }
const std::string& Input::GetInputString() { return State().text; }
bool Input::IsMultiTouchEnabled() { return State().multiTouch; }
// Read when BeginFrame applies a press, so a change also governs presses that are already queued.
void Input::SetMultiTouchEnabled(bool enabled) { State().multiTouch = enabled; }

// ---------------------------------------------------------------------------------------------
// Feeding

void Input::FeedTouchBegan(int fingerId, Vector2 position) {
    // The mouse's id is kept out of touch events because both share `tracked`, where one id means
    // one touch.
    if (fingerId != kMouseFingerId) Enqueue(EventKind::Began, fingerId, position);
}
void Input::FeedTouchMoved(int fingerId, Vector2 position) {
    if (fingerId != kMouseFingerId) Enqueue(EventKind::Moved, fingerId, position);
}
void Input::FeedTouchEnded(int fingerId, Vector2 position) {
    if (fingerId != kMouseFingerId) Enqueue(EventKind::Ended, fingerId, position);
}
void Input::FeedTouchCanceled(int fingerId) {
    if (fingerId == kMouseFingerId) return;
    // The position is the touch's last one; it is taken when the event is applied.
    Enqueue(EventKind::Canceled, fingerId, Vector2{0.f});
}
void Input::FeedMouseButton(bool down, Vector2 position) {
    Enqueue(down ? EventKind::Began : EventKind::Ended, kMouseFingerId, position);
}
// A kind of its own because it moves the pointer even with no button held, while Moved without a
// tracked touch does nothing.
void Input::FeedMouseMoved(Vector2 position) { Enqueue(EventKind::MouseMoved, kMouseFingerId, position); }

void Input::FeedScrollWheel(float axis) {
    // A single NaN would spoil the whole sum until the next BeginFrame.
    if (!std::isfinite(axis)) return;
    InputState& s = State();
    // Clamped so that a flood of wheel events cannot overflow the sum.
    s.pendingWheel = std::clamp(s.pendingWheel + axis, -1000.f, 1000.f);
}

void Input::FeedText(std::string_view utf8) {
    size_t i = 0;
    while (i < utf8.size()) {
        const size_t length = Utf8SequenceLength(utf8, i);
        if (length == 0) {
            // Going on by one byte finds the next valid sequence: in C3 41 the C3 is dropped and
            // the letter A is kept.
            ++i;  // a stray byte
            continue;
        }
        const unsigned char first = static_cast<unsigned char>(utf8[i]);
        // Covers the one-byte control characters. FeedKey calls AppendText directly, which is how
        // its "\b" and "\n" get past this test.
        const bool control = length == 1 && (first < 0x20 || first == 0x7F);
        if (!control) AppendText(utf8.substr(i, length));
        i += length;
    }
}

void Input::FeedKey(InputKey key) { AppendText(key == InputKey::Backspace ? "\b" : "\n"); }

// ---------------------------------------------------------------------------------------------
// Frames

uint64_t Input::GetFrameNumber() { return State().frame; }

void Input::BeginFrame() {
    InputState& s = State();
    ++s.frame;

    // Touches that ended have been shown for one frame. They must go before the queue is replayed,
    // or a new press of the same finger would be taken for a move.
    std::erase_if(s.tracked, [](const TrackedTouch& t) { return !t.touch.IsDown(); });
    for (TrackedTouch& t : s.tracked) {
        t.previous = t.touch.position;
        t.beganNow = false;
        t.endedNow = false;
    }

    // Holds events back in their order. Began, Ended, Began, Ended of one finger fed together take
    // four frames: each BeginFrame applies the first one left and defers the others.
    std::vector<FedEvent> deferred;
    std::set<int> deferredFingers;  // this finger's further events wait for the next frame
    for (const FedEvent& e : s.queue) {
        if (deferredFingers.count(e.fingerId)) {
            deferred.push_back(e);
            continue;
        }
        TrackedTouch* t = Find(s, e.fingerId);
        switch (e.kind) {
            case EventKind::MouseMoved:
                s.pointer = e.position;
                if (t) t->touch.position = e.position;
                break;
            case EventKind::Moved:
                if (s.ignoredFingers.count(e.fingerId) || !t) break;
                t->touch.position = e.position;
                s.pointer = e.position;
                break;
            case EventKind::Began:
                if (t) {  // a second press of a finger that is down: a move
                    t->touch.position = e.position;
                    s.pointer = e.position;
                    break;
                }
                if (s.ignoredFingers.count(e.fingerId)) break;
                // A finger over the limit is not remembered; its later moves and its lift find no
                // tracked touch and do nothing.
                if (DownCount(s) >= kMaxTouches) break;
                if (!s.multiTouch && DownCount(s) > 0) {
                    // The finger stays ignored until its own lift or cancel, even if the first
                    // finger has gone by then, so it cannot become a touch halfway through.
                    s.ignoredFingers.insert(e.fingerId);
                    break;
                }
                s.tracked.push_back(TrackedTouch{
                    Touch{e.fingerId, e.position, Vector2{0.f}, TouchPhase::Began}, e.position, true, false});
                s.pointer = e.position;
                break;
            case EventKind::Ended:
            case EventKind::Canceled:
                // For an ignored finger, erase both clears the mark and drops the event, so its
                // next press counts again.
                if (s.ignoredFingers.erase(e.fingerId) || !t) break;
                if (t->beganNow) {  // seen as Began in this frame first
                    deferred.push_back(e);
                    deferredFingers.insert(e.fingerId);
                    break;
                }
                if (e.kind == EventKind::Ended) {
                    t->touch.position = e.position;
                    s.pointer = e.position;
                }
                t->touch.phase = e.kind == EventKind::Ended ? TouchPhase::Ended : TouchPhase::Canceled;
                t->endedNow = true;
                deferredFingers.insert(e.fingerId);
                break;
        }
    }
    // Deferred events go to the front of the next frame's queue, ahead of anything fed later,
    // which keeps each finger's order.
    s.queue = std::move(deferred);
    s.queueFullReported = false;

    s.touches.clear();
    for (TrackedTouch& t : s.tracked) {
        if (t.beganNow) {
            // A press followed by moves in the same frame shows the latest position with a zero
            // delta; the next frame's delta counts from there.
            t.touch.deltaPosition = Vector2{0.f};
        } else {
            t.touch.deltaPosition = t.touch.position - t.previous;
            // An ended touch keeps its phase but still reports its last movement in deltaPosition.
            if (!t.endedNow) {
                t.touch.phase =
                    t.touch.deltaPosition == Vector2{0.f} ? TouchPhase::Stationary : TouchPhase::Moved;
            }
        }
        s.touches.push_back(t.touch);
    }

    s.wheel = s.pendingWheel;
    s.pendingWheel = 0.f;
    s.text = std::move(s.pendingText);
    // A moved-from string has unspecified contents, so it must be cleared before more text is
    // added.
    s.pendingText.clear();
}

void Input::Reset() {
    InputState& s = State();
    // Were the generation left at 0, the next State() call could clear everything again, the frame
    // number included. That number is kept so that readers who compare it never see it go back.
    const uint64_t generation = s.generation;
    const uint64_t frame = s.frame;
    s = InputState{};
    s.generation = generation;
    s.frame = frame;
}

}  // namespace kelv
