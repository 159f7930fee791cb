/*
 * Classifies and trims text and parses numbers from it without using the locale. Both parsers trim
 * first, handle themselves the signs that from_chars would not take, and accept a number only if
 * it uses up the whole trimmed text. The result is written as the last step, which is what leaves
 * it untouched on failure.
 */
#include "core/VString.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace kelv {

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

bool VString::IsBlank(std::string_view text) {
    for (char c : text) {
        if (!IsBlankChar(c)) {
            return false;
        }
    }
    return true;
}

bool VString::IsDigitsOnly(std::string_view text) {
    // Without this test an empty text would pass, as the loop would find nothing to refuse.
    if (IsBlank(text)) {
        return false;
    }
    for (char c : text) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    return true;
}

std::string_view VString::Trim(std::string_view text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsBlankChar(text[begin])) {
        ++begin;
    }
    while (end > begin && IsBlankChar(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

bool VString::TryParseInt32(std::string_view text, int& result) {
    std::string_view t = Trim(text);
    // from_chars takes '-' but not '+'; a sign alone or a second sign is refused by it.
    if (!t.empty() && t.front() == '+') {
        t.remove_prefix(1);
        // "+-5" would otherwise reach from_chars as "-5" and be accepted.
        if (t.empty() || !IsDigit(t.front())) {
            return false;
        }
    }
    if (t.empty()) {
        return false;
    }
    int value = 0;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value, 10);
    // "12a" stops at the 'a', short of the end, and is refused; "2147483648" comes back as out of
    // range.
    if (error != std::errc() || end != t.data() + t.size()) {
        return false;
    }
    result = value;
    return true;
}

bool VString::TryParseFloat(std::string_view text, float& result) {
    std::string_view t = Trim(text);
    bool negative = false;
    if (!t.empty() && (t.front() == '+' || t.front() == '-')) {
        negative = t.front() == '-';
        t.remove_prefix(1);
    }
    // Only plain decimal forms: from_chars would also take "inf", "nan" and hex digits.
    if (t.empty() || !(IsDigit(t.front()) || t.front() == '.')) {
        return false;
    }
    // Signs are let through for exponents such as "2e-3". Misplaced ones are caught below: in
    // "1-2" from_chars stops after the 1, so the end test fails.
    for (char c : t) {
        if (!(IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-')) {
            return false;
        }
    }
    float value = 0.0f;
    auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value, std::chars_format::general);
    if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) {
        return false;
    }
    result = negative ? -value : value;
    return true;
}

}  // namespace kelv
