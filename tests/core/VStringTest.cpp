/*
 * Tests a digits-only check and two strict parsers, for 32-bit integers and for floats. The digit
 * check accepts no sign and no blanks, while the parsers allow one sign and blanks around the
 * number. A parser reports success through its return value and writes the number to its output
 * only then.
 */
#include "core/VString.h"

#include <gtest/gtest.h>

#include <limits>

namespace kelv {
namespace {

TEST(VString, IsDigitsOnlyIsFalseForBlankAndForAnyNonDigit) {
    struct Case {
        const char* text;
        bool expected;
    };
    // Blanks and signs count as non-digits here, so a text can fail this check and still parse as
    // an integer, as "-1" does.
    const Case cases[] = {
        {"", false},    {"   ", false}, {"0", true},   {"20240131120000", true},
        {" 12", false}, {"12 ", false}, {"-1", false}, {"+1", false},
        {"1.5", false}, {"1e3", false}, {"٣", false},  // an Arabic-Indic digit is not '0' to '9'
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VString::IsDigitsOnly(c.text), c.expected) << "[" << c.text << "]";
    }
}

TEST(VString, IntegersParseWithSignAndBlanksAroundAndRefuseAnythingElse) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // The two limits of int are accepted and 2147483648, one above the upper limit, is refused
    // rather than wrapped or clamped. In "+-1" a plus has been read, and the rest must not bring a
    // second sign.
    const Case cases[] = {
        {"7", true, 7},
        {"  -42\t", true, -42},
        {"+15", true, 15},
        {"2147483647", true, std::numeric_limits<int>::max()},
        {"-2147483648", true, std::numeric_limits<int>::min()},
        {"2147483648", false, 0},
        {"", false, 0},
        {"+", false, 0},
        {"+-1", false, 0},
        {"--1", false, 0},
        {"1 2", false, 0},
        {"1.0", false, 0},
        {"0x10", false, 0},
        {"abc", false, 0},
    };
    for (const Case& c : cases) {
        // No row expects -999, so finding it after a failure shows the output was left alone.
        int value = -999;
        EXPECT_EQ(VString::TryParseInt32(c.text, value), c.ok) << "[" << c.text << "]";
        EXPECT_EQ(value, c.ok ? c.value : -999) << "[" << c.text << "]";
    }
}

TEST(VString, FloatsParseInPlainDecimalFormsOnly) {
    struct Case {
        const char* text;
        bool ok;
        float value;
    };
    // 1e39 lies above the largest float, about 3.4e38, and is refused instead of becoming
    // infinity. The accepted values are exact in binary, so plain equality works.
    const Case cases[] = {
        {"1.5", true, 1.5f},   {" -0.25 ", true, -0.25f}, {"+.5", true, 0.5f},
        {"2e3", true, 2000.f}, {"3.", true, 3.f},         {"", false, 0},
        {".", false, 0},       {"inf", false, 0},         {"nan", false, 0},
        {"1e39", false, 0},    {"0x1p3", false, 0},       {"1,5", false, 0},
        {"1.5f", false, 0},    {"- 1", false, 0},
    };
    for (const Case& c : cases) {
        float value = -999.f;
        EXPECT_EQ(VString::TryParseFloat(c.text, value), c.ok) << "[" << c.text << "]";
        EXPECT_EQ(value, c.ok ? c.value : -999.f) << "[" << c.text << "]";
    }
}

}  // namespace
}  // namespace kelv
