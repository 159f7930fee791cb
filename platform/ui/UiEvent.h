#pragma once
// UiEvent<Args...>: a widget's event (a button's click, a toggle's change). Two kinds of listener:
// persistent ones, bound when the scene is built, and runtime ones, added by code later.
// RemoveAllListeners clears only the runtime ones, so a screen that rewires a button at run time
// never loses the handler its scene gave it. Persistent listeners run first, then runtime ones,
// each kind in the order of adding, all synchronously. Invocation follows Multicast's rules (the
// listeners present at the start run; a throwing listener is logged and the rest still run).

#include "platform/input/Multicast.h"

#include <cstddef>

namespace kelv {

template <class... Args>
class UiEvent {
public:
    using Callback = typename Multicast<Args...>::Callback;
    using Handle = typename Multicast<Args...>::Handle;

    Handle AddPersistentListener(Callback callback) {
        return mListeners.Add(std::move(callback), kPersistent);
    }
    Handle AddListener(Callback callback) { return mListeners.Add(std::move(callback), kRuntime); }
    // Runtime listeners only: false for a persistent one or a handle that names none.
    bool RemoveListener(Handle handle) { return mListeners.RemoveFromGroup(handle, kRuntime); }
    // Every runtime listener; persistent ones stay.
    void RemoveAllListeners() { mListeners.RemoveGroup(kRuntime); }

    size_t GetPersistentEventCount() const { return mListeners.CountGroup(kPersistent); }
    size_t GetRuntimeListenerCount() const { return mListeners.CountGroup(kRuntime); }

    void Invoke(Args... args) { mListeners.Invoke(args...); }

private:
    static constexpr int kPersistent = 0;
    static constexpr int kRuntime = 1;
    Multicast<Args...> mListeners;
};

}  // namespace kelv
