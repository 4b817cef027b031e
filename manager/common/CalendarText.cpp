/*
 * Reads and writes the station's dates. ReadIsoDate checks fixed-width "YYYY-MM-DD" text and
 * builds a checked <chrono> date, and IsoDateText prints one back with snprintf. LocalStampText
 * shifts a UTC time by the C library's local offset, splits the result into a calendar day and a
 * time of day, and writes both by hand with the offset after them. ReadNumber serves the parsing
 * and TwoDigits serves the stamp.
 */
#include "common/CalendarText.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace {

// Succeeds only when from_chars uses up the whole part, so "1x" or an empty part fails. A leading
// minus is accepted, so a year part such as "-999" reads as a negative year.
bool ReadNumber(std::string_view text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// Two digits of `value` (below 100) at `text`.
char* TwoDigits(char* text, long value) {
    text[0] = static_cast<char>('0' + value / 10);
    text[1] = static_cast<char>('0' + value % 10);
    return text + 2;
}

} // namespace

std::optional<std::chrono::year_month_day> ReadIsoDate(std::string_view text) {
    int year = 0, month = 0, day = 0;
    // Length and dash positions are checked first, so every substr below stays in range. Month 0
    // or day 0 stops here, and month 13 or day 32 is left for ok().
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' ||
        !ReadNumber(text.substr(0, 4), year) || !ReadNumber(text.substr(5, 2), month) ||
        !ReadNumber(text.substr(8, 2), day) || month < 1 || day < 1)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    // ok() rejects days a month lacks: "2023-02-29" parses to month 2 and day 29, which is not ok
    // in a non-leap year, so nothing is returned.
    if (!date.ok()) return std::nullopt;
    return date;
}

std::string IsoDateText(std::chrono::year_month_day date) {
    char text[32];
    // 32 bytes hold any year <chrono> knows with its sign, plus the rest of the text.
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::string LocalStampText(std::time_t when) {
    using namespace std::chrono;
    // The offset is the system time zone's (the C library's tables: the
    // standard library here has no time zone database of its own).
    std::tm local{};
    ::localtime_r(&when, &local);
    // tm_gmtoff is the offset in seconds east of UTC at that instant, so daylight saving counts.
    // Adding it to the UTC seconds gives a time whose calendar fields are the local ones.
    const long offset = local.tm_gmtoff;
    const auto clock = sys_seconds(seconds(when)) + seconds(offset);
    // floor rounds toward earlier days, so a time before 1970 still falls on its own day and the
    // time of day stays between 0 and 24 hours.
    const auto day = floor<days>(clock);
    const year_month_day date(day);
    const hh_mm_ss time(clock - day);

    char text[48];
    char* at = std::to_chars(text, text + 16, static_cast<int>(date.year())).ptr;
    *at++ = '-';
    at = TwoDigits(at, static_cast<unsigned>(date.month()));
    *at++ = '-';
    at = TwoDigits(at, static_cast<unsigned>(date.day()));
    *at++ = 'T';
    at = TwoDigits(at, time.hours().count());
    *at++ = ':';
    at = TwoDigits(at, time.minutes().count());
    *at++ = ':';
    at = TwoDigits(at, time.seconds().count());
    // Whole minutes of the offset, as strftime's %z gives them.
    *at++ = offset < 0 ? '-' : '+';
    // An offset of -12600 seconds gives '-', then 210 minutes, written as 03:30. Seconds beyond
    // whole minutes are dropped.
    const long minutes = std::labs(offset) / 60;
    at = TwoDigits(at, minutes / 60 % 100);
    *at++ = ':';
    at = TwoDigits(at, minutes % 60);
    return std::string(text, at);
}
