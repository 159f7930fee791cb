#pragma once
// Date-time values, their texts and comparisons. Nothing here depends on the locale or the
// machine's time zone: a text's own offset is the only zone ever applied.
//
// A packed date-time is a text of exactly 14 decimal digits: year (4), month, day, hour, minute,
// second (2 each). Asset versions are written this way, so text order is time order.

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelv {

// A date and time of day to the 100-nanosecond tick, without a zone: whoever holds one knows
// whether it is universal or local time. The default value is the earliest date-time.
struct DateTime {
    static constexpr int64_t TicksPerSecond = 10'000'000;
    // 9999-12-31T23:59:59.9999999, the latest date-time.
    static constexpr int64_t MaxTicks = 3'155'378'975'999'999'999;

    int64_t mTicks = 0;  // since 0001-01-01T00:00:00

    auto operator<=>(const DateTime&) const = default;
};

class VDateTime {
public:
    VDateTime() = delete;

    enum class ComparisonEnum {
        GreaterThan = 0,
        GreaterThanOrEqualTo = 1,
        LessThan = 2,
        LessThanOrEqualTo = 3
    };
    enum class ComparisonResultsEnum { False = 0, True = 1, InvalidParameter = 2 };

    // Both texts parsed with TryParseDateTime (an unparsable one counts as the earliest
    // date-time), then compared; false for a comparison outside the enumeration.
    static bool CompareDates(std::string_view lhsText, std::string_view rhsText, ComparisonEnum comparison);
    // InvalidParameter for a comparison outside the enumeration or a side that is not a packed
    // date-time; else True or False.
    static ComparisonResultsEnum ComparePackedDates(std::string_view lhsText, std::string_view rhsText,
                                                    ComparisonEnum comparison);
    // False when lhs is not a packed date-time; true when only rhs is not; otherwise the later
    // of the two, equal giving false.
    static bool IsPackedDateTimeGreaterThan(std::string_view lhsText, std::string_view rhsText);
    // The date-time as "yyyyMMddTHHmmssZ" (T and Z literal). The value is not converted: pass
    // universal time. Empty text for a value outside the date-time range.
    static std::string PackDateUTCTime(const DateTime& dateTime);

    static bool IsPackedDateTime(std::string_view text);

    // ISO 8601 text to universal time: "yyyy-MM-dd", optionally followed by 'T' (or a blank) and
    // "HH:mm", ":ss" and a fraction of up to 9 digits (ticks keep 7), optionally followed by "Z" or
    // an offset "+HH:mm", "+HHmm" or "+HH" (or '-'), which is taken off. A text without a zone is
    // taken as it stands. Blanks around the text are ignored. False (result untouched) for anything
    // else, an impossible date or time, or a result outside the date-time range.
    static bool TryParseDateTime(std::string_view text, DateTime& universal);

    // False (result untouched) for an impossible date or time (year 1 to 9999, seconds 0 to 59).
    static bool TryMakeDateTime(int year, int month, int day, int hour, int minute, int second,
                                DateTime& result);

    // The current universal time from the system clock.
    static DateTime UtcNow();
};

}  // namespace kelv
