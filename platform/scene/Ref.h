#pragma once
// Ref<T>: the weak reference that everything but an object's owner holds. It reads as empty once its
// target is destroyed (a component or scene object at the end of the frame it was destroyed in), so
// a late callback can always ask "is it still there?" instead of touching freed memory.

#include <memory>
#include <type_traits>

namespace kelv {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const std::shared_ptr<T>& target) : mTarget(target) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : mTarget(other.Weak()) {}
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const std::shared_ptr<U>& target) : mTarget(std::shared_ptr<T>(target)) {}

    // The target, or nullptr once it is gone or destroyed.
    T* Get() const {
        auto locked = mTarget.lock();
        if (!locked) return nullptr;
        if constexpr (requires(T* p) { p->IsDestroyed(); }) {
            if (locked->IsDestroyed()) return nullptr;
        }
        return locked.get();  // still owned by its object: valid for the rest of this call
    }
    std::shared_ptr<T> Lock() const { return Get() ? mTarget.lock() : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() { mTarget.reset(); }
    const std::weak_ptr<T>& Weak() const { return mTarget; }

    // Two refs are equal when they name the same target (or both name nothing).
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return !mTarget.owner_before(other.Weak()) && !other.Weak().owner_before(mTarget);
    }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

private:
    std::weak_ptr<T> mTarget;
};

}  // namespace kelv
