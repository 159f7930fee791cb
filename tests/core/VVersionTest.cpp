/*
 * Checks two answers to whether one version is newer than another. App versions come as separate
 * major and minor texts, compared as integers with the major deciding first. Asset versions are
 * packed date-times of fourteen digits. Both comparisons are strict, so equal versions are not
 * newer.
 */
#include "core/VVersion.h"

#include <gtest/gtest.h>

namespace kelv {
namespace {

TEST(VVersion, IsAppVersionGreaterComparesMajorThenMinor) {
    struct Case {
        const char* majorLHS;
        const char* minorLHS;
        const char* majorRHS;
        const char* minorRHS;
        bool expected;
    };
    // The minor counts only when the majors are equal, so 10.0 beats 9.99. A blank minor ranks
    // below 0 as the smallest integer: 2.blank is not above 2.0, but 2.0 is above 2.blank.
    const Case cases[] = {
        {"2", "15", "3", "0", false},
        {"3", "0", "2", "15", true},
        {"2", "15", "2", "15", false},
        {"2", "15", "", "", true},    // a blank right major
        {"", "15", "2", "0", false},  // a blank left major
        {"", "", "", "", false},
        {"2", "16", "2", "15", true},
        {"2", "9", "2", "10", false},  // numbers, not texts
        {"2", "", "2", "0", false},    // a blank left minor
        {"2", "0", "2", " ", true},    // a blank right minor
        {"10", "0", "9", "99", true},
        {"x", "0", "1", "0", false},  // unparsable counts as the smallest integer
        {"1", "0", "x", "0", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VVersion::IsAppVersionGreater(c.majorLHS, c.minorLHS, c.majorRHS, c.minorRHS), c.expected)
            << c.majorLHS << "." << c.minorLHS << " vs " << c.majorRHS << "." << c.minorRHS;
    }
}

TEST(VVersion, IsAssetVersionGreaterThanComparesPackedDateTimes) {
    struct Case {
        const char* lhs;
        const char* rhs;
        bool expected;
    };
    // A blank right side means any valid left side is newer, but a right side of "0" is not blank
    // and makes the answer false. This differs from VDateTime::IsPackedDateTimeGreaterThan, where
    // a valid left side also beats a malformed right one. The last row has a later date but just
    // 13 digits, so it is refused.
    const Case cases[] = {
        {"20240101120000", "", true},
        {"20240101120000", "   ", true},
        {"", "20240101120000", false},
        {"", "", false},
        {"20240101120001", "20240101120000", true},
        {"20240101120000", "20240101120000", false},
        {"20240101120000", "0", false},  // an unknown version is not a packed date-time
        {"0", "20240101120000", false},
        {"2024010112000", "20230101120000", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VVersion::IsAssetVersionGreaterThan(c.lhs, c.rhs), c.expected)
            << "[" << c.lhs << "] vs [" << c.rhs << "]";
    }
}

}  // namespace
}  // namespace kelv
