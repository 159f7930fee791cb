/*
 * Converts between calendar fields, date texts and one count of 100-nanosecond ticks from the
 * start of year 1, and compares such texts. Parsing moves one position through the text from left
 * to right, lets TryMakeDateTime check the fields and turn them into ticks, and only then applies
 * the fraction and the zone offset. Packing goes the other way, splitting the ticks into days and
 * time of day and turning the days back into a date. The day arithmetic counts from 1970 while
 * ticks count from year 1, so kDayOfYearOne is subtracted on the way in and added on the way out.
 * Packed texts are compared as text and never become ticks.
 */
#include "core/VDateTime.h"

#include "core/VString.h"

#include <chrono>
#include <cstdio>

namespace kelv {

namespace {

constexpr int64_t kTicksPerMinute = 60 * DateTime::TicksPerSecond;
constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil-calendar algorithm).
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // Years are counted from March here, so January and February belong to the year before and a
    // leap day falls at the very end of its year, where it shifts no later month.
    y -= m <= 2 ? 1 : 0;
    // Division truncates toward zero, so a negative year is lowered by 399 first to land in the
    // 400-year era below it; yoe then stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 gives the days before the month: 31 for April,
    // 61 for May.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 2024-03-01, era is 5 and doe 8766, giving 730485 + 8766 - 719468 = 19783.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int year, month, day;
};

// The inverse of DaysFromCivil, working through the same March-based eras.
constexpr Civil CivilFromDays(int64_t z) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. On the last day of an era, doe 146096
    // becomes 146096 - 100 + 4 - 1 = 145999, which gives year 399; without the final term it would
    // give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    return Civil{static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0)), static_cast<int>(m),
                 static_cast<int>(d)};
}

constexpr int64_t kDayOfYearOne = DaysFromCivil(1, 1, 1);
constexpr int64_t kUnixEpochTicks = (DaysFromCivil(1970, 1, 1) - kDayOfYearOne) * kTicksPerDay;

bool IsLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must already be within 1 to 12, since it indexes the table directly.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// Reads exactly `count` decimal digits at `pos`, advancing it.
bool ReadDigits(std::string_view t, size_t& pos, size_t count, int& value) {
    // On failure neither the position nor the value changes, because both are assigned only after
    // the last digit is accepted.
    if (pos + count > t.size()) {
        return false;
    }
    int v = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = t[pos + i];
        if (c < '0' || c > '9') {
            return false;
        }
        v = v * 10 + (c - '0');
    }
    pos += count;
    value = v;
    return true;
}

bool ReadChar(std::string_view t, size_t& pos, char expected) {
    if (pos < t.size() && t[pos] == expected) {
        ++pos;
        return true;
    }
    return false;
}

// Returns whether the comparison is a defined one; the answer itself goes to result, which is left
// alone otherwise. This lets ComparePackedDates report a bad comparison apart from a false one.
bool Compare(int64_t lhs, int64_t rhs, VDateTime::ComparisonEnum comparison, bool& result) {
    switch (comparison) {
        case VDateTime::ComparisonEnum::GreaterThan:
            result = lhs > rhs;
            return true;
        case VDateTime::ComparisonEnum::GreaterThanOrEqualTo:
            result = lhs >= rhs;
            return true;
        case VDateTime::ComparisonEnum::LessThan:
            result = lhs < rhs;
            return true;
        case VDateTime::ComparisonEnum::LessThanOrEqualTo:
            result = lhs <= rhs;
            return true;
    }
    return false;
}

int64_t ParseOrEarliest(std::string_view text) {
    DateTime value;
    return VDateTime::TryParseDateTime(text, value) ? value.mTicks : 0;
}

}  // namespace

bool VDateTime::TryMakeDateTime(int year, int month, int day, int hour, int minute, int second,
                                DateTime& result) {
    // The month is tested before the day so that short-circuiting keeps DaysInMonth from being
    // called with a month outside its table.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
        return false;
    }
    const int64_t days = DaysFromCivil(year, month, day) - kDayOfYearOne;
    result.mTicks = days * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute +
                    second * DateTime::TicksPerSecond;
    return true;
}

bool VDateTime::TryParseDateTime(std::string_view text, DateTime& universal) {
    const std::string_view t = VString::Trim(text);
    size_t pos = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(t, pos, 4, year) || !ReadChar(t, pos, '-') || !ReadDigits(t, pos, 2, month) ||
        !ReadChar(t, pos, '-') || !ReadDigits(t, pos, 2, day)) {
        return false;
    }
    int64_t fraction = 0;
    int64_t offsetTicks = 0;
    if (pos < t.size()) {
        // A zone is accepted only after a time of day, so "2024-03-01Z" fails here.
        if (!(ReadChar(t, pos, 'T') || ReadChar(t, pos, ' '))) {
            return false;
        }
        if (!ReadDigits(t, pos, 2, hour) || !ReadChar(t, pos, ':') || !ReadDigits(t, pos, 2, minute)) {
            return false;
        }
        if (ReadChar(t, pos, ':')) {
            if (!ReadDigits(t, pos, 2, second)) {
                return false;
            }
            if (ReadChar(t, pos, '.')) {
                size_t digits = 0;
                while (pos < t.size() && t[pos] >= '0' && t[pos] <= '9') {
                    // Digits beyond the seventh are counted but dropped, so the fraction is cut
                    // off, not rounded.
                    if (digits < 7) {
                        fraction = fraction * 10 + (t[pos] - '0');
                    }
                    ++digits;
                    ++pos;
                }
                if (digits == 0 || digits > 9) {
                    return false;
                }
                // Scales a short fraction to ticks: ".5" is read as 5 and multiplied by ten six
                // times, giving 5000000, half a second.
                for (size_t i = digits; i < 7; ++i) {
                    fraction *= 10;
                }
            }
        }
        if (ReadChar(t, pos, 'Z')) {
            // Universal time already.
        } else if (pos < t.size() && (t[pos] == '+' || t[pos] == '-')) {
            const bool negative = t[pos] == '-';
            ++pos;
            int offsetHours = 0, offsetMinutes = 0;
            if (!ReadDigits(t, pos, 2, offsetHours)) {
                return false;
            }
            if (pos < t.size()) {
                // The colon is optional, so the result is ignored; two minute digits must follow
                // either way, and "+02:" is refused.
                ReadChar(t, pos, ':');
                if (!ReadDigits(t, pos, 2, offsetMinutes)) {
                    return false;
                }
            }
            if (offsetHours > 14 || offsetMinutes > 59) {
                return false;
            }
            offsetTicks =
                (offsetHours * kTicksPerHour + offsetMinutes * kTicksPerMinute) * (negative ? -1 : 1);
        }
    }
    // Anything left over after the recognised parts makes the whole text invalid.
    if (pos != t.size()) {
        return false;
    }
    DateTime local;
    if (!TryMakeDateTime(year, month, day, hour, minute, second, local)) {
        return false;
    }
    // Local time is ahead of universal time for a positive offset, hence the subtraction:
    // 2024-03-01T00:30+02:00 becomes 2024-02-29T22:30. Near either end of the calendar this can
    // leave the valid range, so the range is checked again.
    const int64_t ticks = local.mTicks + fraction - offsetTicks;
    if (ticks < 0 || ticks > DateTime::MaxTicks) {
        return false;
    }
    universal.mTicks = ticks;
    return true;
}

bool VDateTime::CompareDates(std::string_view lhsText, std::string_view rhsText, ComparisonEnum comparison) {
    bool result = false;
    // Two unparsable texts both count as tick 0 and so compare as equal, which makes the two
    // "OrEqualTo" comparisons true for them.
    return Compare(ParseOrEarliest(lhsText), ParseOrEarliest(rhsText), comparison, result) && result;
}

bool VDateTime::IsPackedDateTime(std::string_view text) {
    // Only the shape is checked, not the calendar, so a text with month 13 still passes.
    return text.size() == 14 && VString::IsDigitsOnly(text);
}

VDateTime::ComparisonResultsEnum VDateTime::ComparePackedDates(std::string_view lhsText,
                                                               std::string_view rhsText,
                                                               ComparisonEnum comparison) {
    if (!IsPackedDateTime(lhsText) || !IsPackedDateTime(rhsText)) {
        return ComparisonResultsEnum::InvalidParameter;
    }
    // Only the sign of the text comparison matters, so it is compared with 0 in place of the two
    // values.
    const int order = lhsText.compare(rhsText);
    bool result = false;
    if (!Compare(order, 0, comparison, result)) {
        return ComparisonResultsEnum::InvalidParameter;
    }
    return result ? ComparisonResultsEnum::True : ComparisonResultsEnum::False;
}

bool VDateTime::IsPackedDateTimeGreaterThan(std::string_view lhsText, std::string_view rhsText) {
    if (!IsPackedDateTime(lhsText)) {
        return false;
    }
    if (!IsPackedDateTime(rhsText)) {
        return true;
    }
    // Year, month, day, hour, minute, second as integers in that order: with fixed widths and
    // digits only, that is the order of the texts.
    return lhsText.compare(rhsText) > 0;
}

std::string VDateTime::PackDateUTCTime(const DateTime& dateTime) {
    // The range check also keeps the year to four digits, on which the fixed length of 16 below
    // depends. Fractions of a second are dropped.
    if (dateTime.mTicks < 0 || dateTime.mTicks > DateTime::MaxTicks) {
        return std::string();
    }
    const int64_t days = dateTime.mTicks / kTicksPerDay;
    const int64_t inDay = dateTime.mTicks % kTicksPerDay;
    const Civil date = CivilFromDays(days + kDayOfYearOne);
    const int hour = static_cast<int>(inDay / kTicksPerHour);
    const int minute = static_cast<int>(inDay % kTicksPerHour / kTicksPerMinute);
    const int second = static_cast<int>(inDay % kTicksPerMinute / DateTime::TicksPerSecond);
    char text[32];
    const int n = std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", date.year, date.month,
                                date.day, hour, minute, second);
    return n == 16 ? std::string(text, 16) : std::string();
}

DateTime VDateTime::UtcNow() {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<duration<int64_t, std::ratio<1, DateTime::TicksPerSecond>>>(
        system_clock::now().time_since_epoch());
    // The system clock counts from 1970, so the ticks from year 1 up to then are added.
    return DateTime{kUnixEpochTicks + sinceEpoch.count()};
}

}  // namespace kelv
