#pragma once
// Multicast<Args...>: the engine's `On...` hook: listeners added and removed by handle, called in
// order, synchronously, on the main thread.
//
// What a caller may rely on:
// - Invoke calls the listeners present when it starts; a listener added meanwhile first runs on the
//   next Invoke, one removed meanwhile (not yet reached) is skipped.
// - A listener that throws is logged and the others still run.
// - A listener may destroy the object that owns the hook: the call ends after that listener.
// Listeners carry a group number; lower groups run first, each group in the order of adding. The
// interface events use it to run scene-bound listeners before runtime ones.

#include "platform/log/Log.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace kelv {

template <class... Args>
class Multicast {
public:
    using Callback = std::function<void(Args...)>;
    using Handle = uint64_t;  // 0 never names a listener

    Multicast() : mState(std::make_shared<State>()) {}
    ~Multicast() { mState->alive = false; }
    Multicast(const Multicast&) = delete;
    Multicast& operator=(const Multicast&) = delete;

    // An empty callback is refused (answers 0).
    Handle Add(Callback callback, int group = 0) {
        if (!callback) return 0;
        const Handle handle = mState->next++;
        auto& entries = mState->entries;
        auto at = std::upper_bound(entries.begin(), entries.end(), group,
                                   [](int g, const Entry& e) { return g < e.group; });
        entries.insert(at, Entry{handle, group, std::make_shared<Callback>(std::move(callback))});
        return handle;
    }
    // False when the handle names no listener of this hook.
    bool Remove(Handle handle) {
        auto& entries = mState->entries;
        const size_t before = entries.size();
        std::erase_if(entries, [handle](const Entry& e) { return e.handle == handle; });
        return entries.size() != before;
    }
    // Only when the listener belongs to `group`.
    bool RemoveFromGroup(Handle handle, int group) {
        auto& entries = mState->entries;
        const size_t before = entries.size();
        std::erase_if(entries, [&](const Entry& e) { return e.handle == handle && e.group == group; });
        return entries.size() != before;
    }
    void RemoveGroup(int group) {
        std::erase_if(mState->entries, [group](const Entry& e) { return e.group == group; });
    }
    void Clear() { mState->entries.clear(); }

    size_t Count() const { return mState->entries.size(); }
    size_t CountGroup(int group) const {
        return static_cast<size_t>(std::count_if(mState->entries.begin(), mState->entries.end(),
                                                 [group](const Entry& e) { return e.group == group; }));
    }
    bool IsEmpty() const { return mState->entries.empty(); }

    void Invoke(Args... args) {
        // The state is held for the whole call: a listener may destroy this hook's owner.
        std::shared_ptr<State> state = mState;
        const std::vector<Entry> snapshot = state->entries;
        for (const Entry& entry : snapshot) {
            if (!state->alive) return;
            const bool present = std::any_of(state->entries.begin(), state->entries.end(),
                                             [&](const Entry& e) { return e.handle == entry.handle; });
            if (!present) continue;
            try {
                (*entry.callback)(args...);
            } catch (const std::exception& e) {
                Log::Error(Format("Multicast: a listener failed [{0}]", e.what()));
            } catch (...) {
                Log::Error("Multicast: a listener failed [unknown exception]");
            }
        }
    }

private:
    struct Entry {
        Handle handle;
        int group;
        std::shared_ptr<Callback> callback;
    };
    struct State {
        std::vector<Entry> entries;  // sorted by group, stable
        Handle next = 1;
        bool alive = true;
    };
    std::shared_ptr<State> mState;
};

}  // namespace kelv
