#pragma once
// Enumeration parsing from texts, by name or number, accepting only defined values.
//
// C++ has no reflection, so each enumeration that is parsed or written as text declares its name
// table once, right after the enumeration, by specialising EnumNames at namespace scope:
//
//     template <>
//     struct EnumNames<ActionManager::ActionCodeEnum> {
//         using E = ActionManager::ActionCodeEnum;
//         static constexpr EnumEntry<E> Entries[] = {{E::Unknown, "Unknown"}, {E::OpenedFile, "OpenedFile"}};
//     };
//
// Names are the enumerators' own spellings. Every defined value must be listed; a value listed
// twice (an alias) is written with its first name.

#include "core/VString.h"

#include <string_view>
#include <type_traits>

namespace kelv {

template <class T>
struct EnumEntry {
    T mValue;
    std::string_view mName;
};

// Specialised per enumeration (see above); there is no general definition.
template <class T>
struct EnumNames;

template <class T>
concept NamedEnum = std::is_enum_v<T> && requires {
    EnumNames<T>::Entries;
};

class VEnum {
public:
    VEnum() = delete;

    // The first argument only selects T. The text is parsed as a 32-bit integer; true and the
    // value when it is a defined value of T, else false and the result cleared to T{}.
    template <NamedEnum T>
    static bool TryParseInt(T /*selector*/, std::string_view text, T& result) {
        int number = 0;
        if (VString::TryParseInt32(text, number)) {
            for (const auto& entry : EnumNames<T>::Entries) {
                if (static_cast<long long>(entry.mValue) == number) {
                    result = entry.mValue;
                    return true;
                }
            }
        }
        result = T{};
        return false;
    }

    // The first argument only selects T. Blanks around the text are ignored; then a value name
    // (exact case) or the number of a defined value is accepted. Anything else, a comma list of
    // names or the number of an undefined value included, gives false and the result cleared.
    template <NamedEnum T>
    static bool TryParseString(T selector, std::string_view text, T& result) {
        const std::string_view t = VString::Trim(text);
        for (const auto& entry : EnumNames<T>::Entries) {
            if (entry.mName == t) {
                result = entry.mValue;
                return true;
            }
        }
        // A name never starts with a digit or a sign, so what is left can only be a number.
        if (!t.empty() && (t.front() == '-' || t.front() == '+' || (t.front() >= '0' && t.front() <= '9'))) {
            return TryParseInt(selector, t, result);
        }
        result = T{};
        return false;
    }

    template <NamedEnum T>
    static bool IsDefined(T value) {
        for (const auto& entry : EnumNames<T>::Entries) {
            if (entry.mValue == value) {
                return true;
            }
        }
        return false;
    }

    // The value's name; empty for a value that T does not define.
    template <NamedEnum T>
    static std::string_view GetName(T value) {
        for (const auto& entry : EnumNames<T>::Entries) {
            if (entry.mValue == value) {
                return entry.mName;
            }
        }
        return std::string_view();
    }
};

}  // namespace kelv
