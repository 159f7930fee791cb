#pragma once
// Text tests and the number parsing that every text-encoded comparison uses. Parsing is
// independent of the locale: digits '0' to '9', a '.' decimal point, an optional leading sign.

#include <string>
#include <string_view>

namespace kelv {

class VString {
public:
    VString() = delete;

    // True for an empty text or one of only blanks (space, tab, line breaks, vertical tab, form feed).
    static bool IsBlank(std::string_view text);

    // False for blank text; otherwise true when every character is '0' to '9'.
    static bool IsDigitsOnly(std::string_view text);

    // The text without leading and trailing blanks; a view into the argument.
    static std::string_view Trim(std::string_view text);

    // A 32-bit integer: optional blanks around, an optional '+' or '-', then decimal digits only.
    // False (result untouched) for anything else or a value outside the 32-bit range.
    static bool TryParseInt32(std::string_view text, int& result);

    // A 32-bit float: optional blanks around, an optional sign, digits with an optional '.'
    // fraction and an optional exponent ("1.5", "-.5", "2e3"). False (result untouched) for
    // anything else, for infinities and NaN, and for a value outside the float range.
    static bool TryParseFloat(std::string_view text, float& result);
};

}  // namespace kelv
