#pragma once
// Copies of values through their copy constructors. A copy is as deep as T's copy constructor
// makes it: members held by shared pointer stay shared.

#include <memory>
#include <stdexcept>
#include <type_traits>

namespace kelv {

class DeepCopyUtil {
public:
    DeepCopyUtil() = delete;

    template <class T>
    requires(!std::is_pointer_v<T> && !std::is_null_pointer_v<T>) static T DeepCopy(const T& value) {
        static_assert(std::is_copy_constructible_v<T>, "The source object must be serializable");
        return T(value);
    }

    // A new object copied from *value. Throws std::invalid_argument with "The source object must
    // not be null" for a null pointer.
    template <class T>
    static std::unique_ptr<std::remove_const_t<T>> DeepCopy(T* value) {
        static_assert(std::is_copy_constructible_v<T>, "The source object must be serializable");
        if (value == nullptr) {
            throw std::invalid_argument("The source object must not be null");
        }
        return std::make_unique<std::remove_const_t<T>>(*value);
    }

    template <class T>
    static std::shared_ptr<std::remove_const_t<T>> DeepCopy(const std::shared_ptr<T>& value) {
        static_assert(std::is_copy_constructible_v<T>, "The source object must be serializable");
        if (value == nullptr) {
            throw std::invalid_argument("The source object must not be null");
        }
        return std::make_shared<std::remove_const_t<T>>(*value);
    }
};

}  // namespace kelv
