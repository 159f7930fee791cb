/*
 * Checks two kinds of date text and the tick-based date-time between them. Packed texts of
 * fourteen digits are compared directly, while ISO texts are parsed, shifted to universal time and
 * then compared. Results from the field-based builder serve as expected values for the parser and
 * as input for the packer. The tests also fix how bad input shows itself: as a separate result
 * value, as false, as an empty text, or as the earliest date-time.
 */
#include "core/VDateTime.h"

#include <gtest/gtest.h>

namespace kelv {
namespace {

using C = VDateTime::ComparisonEnum;
using R = VDateTime::ComparisonResultsEnum;

// Uses EXPECT rather than ASSERT because a fatal assertion can't be used in a function that
// returns a value. Impossible fields therefore record a failure and the test carries on with
// whatever t holds.
DateTime Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
    DateTime t;
    EXPECT_TRUE(VDateTime::TryMakeDateTime(y, mo, d, h, mi, s, t));
    return t;
}

TEST(VDateTime, ComparePackedDatesNeedsFourteenDigitsOnBothSides) {
    struct Case {
        const char* lhs;
        const char* rhs;
        C comparison;
        R expected;
    };
    // A rejected argument gives InvalidParameter, which callers can tell from a comparison that is
    // merely False. The last row has two well-formed dates but the comparison number 7, and this
    // too is refused rather than answered False.
    const Case cases[] = {
        {"20240101120000", "20231231235959", C::GreaterThan, R::True},
        {"20240101120000", "20240101120000", C::GreaterThan, R::False},
        {"20240101120000", "20240101120000", C::GreaterThanOrEqualTo, R::True},
        {"20240101120000", "20240101120001", C::LessThan, R::True},
        {"20240101120000", "20240101120000", C::LessThanOrEqualTo, R::True},
        {"2024010112000", "20240101120000", C::GreaterThan, R::InvalidParameter},   // 13 digits
        {"20240101120000", "202401011200000", C::LessThan, R::InvalidParameter},    // 15 digits
        {"2024010112000a", "20240101120000", C::GreaterThan, R::InvalidParameter},  // a letter
        {"0", "20240101120000", C::LessThan, R::InvalidParameter},                  // the registry's unknown
        {"", "20240101120000", C::LessThan, R::InvalidParameter},
        {"20240101120000", "20230101120000", static_cast<C>(7), R::InvalidParameter},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VDateTime::ComparePackedDates(c.lhs, c.rhs, c.comparison), c.expected)
            << "[" << c.lhs << "] " << static_cast<int>(c.comparison) << " [" << c.rhs << "]";
    }
}

// The left side is judged first: if it is malformed the answer is false, even when the right side
// is malformed as well. A valid left side then beats a malformed right one, and two valid sides
// compare strictly, so equal times give false.
TEST(VDateTime, IsPackedDateTimeGreaterThanPrefersAValidLeftSide) {
    EXPECT_FALSE(VDateTime::IsPackedDateTimeGreaterThan("junk", "20240101000000"));
    EXPECT_FALSE(VDateTime::IsPackedDateTimeGreaterThan("junk", "junk"));
    EXPECT_TRUE(VDateTime::IsPackedDateTimeGreaterThan("20240101000000", "junk"));
    EXPECT_TRUE(VDateTime::IsPackedDateTimeGreaterThan("20240101000001", "20240101000000"));
    EXPECT_TRUE(VDateTime::IsPackedDateTimeGreaterThan("20250101000000", "20241231235959"));
    EXPECT_FALSE(VDateTime::IsPackedDateTimeGreaterThan("20240101000000", "20240101000000"));
    EXPECT_FALSE(VDateTime::IsPackedDateTimeGreaterThan("20231231235959", "20240101000000"));
}

TEST(VDateTime, PackDateUTCTimeWritesTheFieldsUnconvertedWithLiteralTAndZ) {
    EXPECT_EQ(VDateTime::PackDateUTCTime(Make(2024, 2, 29, 7, 5, 9)), "20240229T070509Z");
    EXPECT_EQ(VDateTime::PackDateUTCTime(DateTime{}), "00010101T000000Z");  // the earliest date-time
    EXPECT_EQ(VDateTime::PackDateUTCTime(DateTime{DateTime::MaxTicks}), "99991231T235959Z");
    // One tick below zero and one tick above MaxTicks are the nearest values outside the range.
    // Both give an empty text, so a caller must be ready for a result that isn't sixteen
    // characters long.
    EXPECT_EQ(VDateTime::PackDateUTCTime(DateTime{-1}), "");
    EXPECT_EQ(VDateTime::PackDateUTCTime(DateTime{DateTime::MaxTicks + 1}), "");
}

TEST(VDateTime, TryMakeDateTimeRefusesImpossibleDates) {
    DateTime t;
    // 2000 is divisible by 400 and so has a 29 February, while 1900 is divisible by 100 but not by
    // 400 and has none.
    EXPECT_TRUE(VDateTime::TryMakeDateTime(2000, 2, 29, 23, 59, 59, t));  // a leap year
    EXPECT_FALSE(VDateTime::TryMakeDateTime(1900, 2, 29, 0, 0, 0, t));    // not one
    EXPECT_FALSE(VDateTime::TryMakeDateTime(2023, 4, 31, 0, 0, 0, t));
    EXPECT_FALSE(VDateTime::TryMakeDateTime(0, 1, 1, 0, 0, 0, t));
    // Hour 24 and second 60 are each one past the last accepted value, so neither midnight as
    // 24:00 nor a leap second can be expressed.
    EXPECT_FALSE(VDateTime::TryMakeDateTime(2023, 1, 1, 24, 0, 0, t));
    EXPECT_FALSE(VDateTime::TryMakeDateTime(2023, 1, 1, 0, 0, 60, t));
}

TEST(VDateTime, TryParseDateTimeReadsIsoTextsAndTakesTheOffsetOff) {
    struct Case {
        const char* text;
        bool ok;
        DateTime expected;
    };
    // The row with the fraction .1234567 expects exactly 1234567 extra ticks, which holds for
    // 10,000,000 ticks a second. A millisecond is then 10,000 ticks, and .250 adds 2,500,000.
    const int64_t ms = DateTime::TicksPerSecond / 1000;
    // The offset is subtracted from the written time: 12:30 at +02:00 is 10:30, 12:30 at -0530 is
    // 18:00, and 01:00 at +05 is 20:00 on the day before. The last step can leave the range, as
    // when an hour is taken from the very first midnight, and the parse then fails although the
    // text is well formed.
    const Case cases[] = {
        {"2024-03-10T12:30:00Z", true, Make(2024, 3, 10, 12, 30)},
        {"2024-03-10T12:30:00+02:00", true, Make(2024, 3, 10, 10, 30)},
        {"2024-03-10T12:30:00-0530", true, Make(2024, 3, 10, 18, 0)},
        {"2024-03-10T01:00:00+05", true, Make(2024, 3, 9, 20, 0)},  // across midnight
        {"2024-03-10T12:30:00.1234567+00:00", true, DateTime{Make(2024, 3, 10, 12, 30).mTicks + 1234567}},
        {"2024-03-10T12:30:00.250Z", true, DateTime{Make(2024, 3, 10, 12, 30).mTicks + 250 * ms}},
        {"2024-03-10 12:30", true, Make(2024, 3, 10, 12, 30)},  // no zone: taken as it stands
        {"  2024-03-10  ", true, Make(2024, 3, 10)},
        {"", false, {}},
        {"2024-3-10", false, {}},
        {"2024-02-30T00:00:00Z", false, {}},
        {"2024-03-10T25:00:00Z", false, {}},
        {"2024-03-10T12:30:00+15:00", false, {}},
        {"2024-03-10T12:30:00.Z", false, {}},
        {"2024-03-10T12:30:00Zjunk", false, {}},
        {"0001-01-01T00:00:00+01:00", false, {}},  // before the earliest date-time
        {"10/03/2024", false, {}},
    };
    for (const Case& c : cases) {
        // The odd start value of 42 ticks shows that a failed parse leaves the caller's variable
        // untouched.
        DateTime t{42};
        EXPECT_EQ(VDateTime::TryParseDateTime(c.text, t), c.ok) << "[" << c.text << "]";
        EXPECT_EQ(t.mTicks, c.ok ? c.expected.mTicks : 42) << "[" << c.text << "]";
    }
}

TEST(VDateTime, CompareDatesComparesInUniversalTimeWithUnparsableAsEarliest) {
    // 12:30 at +02:00 is 10:30 in universal time and so comes before 11:00, although the written
    // hour is larger. Comparing the texts themselves would give the opposite answer.
    EXPECT_TRUE(VDateTime::CompareDates("2024-03-10T12:30:00+02:00", "2024-03-10T11:00:00Z", C::LessThan));
    EXPECT_TRUE(
        VDateTime::CompareDates("2024-03-10T12:30:00+02:00", "2024-03-10T10:30:00Z", C::LessThanOrEqualTo));
    EXPECT_TRUE(VDateTime::CompareDates("2024-03-10T12:30:00+02:00", "2024-03-10T10:30:00Z",
                                        C::GreaterThanOrEqualTo));
    EXPECT_TRUE(VDateTime::CompareDates("0001-01-02", "garbage", C::GreaterThan));
    // Two unparsable texts count as the same earliest moment, so they compare as equal.
    EXPECT_TRUE(VDateTime::CompareDates("", "garbage", C::GreaterThanOrEqualTo));
    // The return type is a plain bool, so an unknown comparison can't be told from one that is
    // false.
    EXPECT_FALSE(VDateTime::CompareDates("2025-01-01", "2024-01-01", static_cast<C>(9)));
}

TEST(VDateTime, UtcNowIsARecentDateTime) {
    const std::string packed = VDateTime::PackDateUTCTime(VDateTime::UtcNow());
    // Eight date digits, T, six time digits and Z make 16. The check comes first because a
    // date-time out of range packs to an empty text. The year has four digits, so comparing it as
    // text orders it like a number.
    ASSERT_EQ(packed.size(), 16u);
    EXPECT_GE(packed.substr(0, 4), "2024");
}

}  // namespace
}  // namespace kelv
