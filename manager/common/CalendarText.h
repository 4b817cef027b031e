#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// Dates as the station writes and reads them, on <chrono>'s proleptic
// Gregorian calendar. Day numbers count days since 1970-01-01 and hold
// within the years <chrono> knows (-32767 to 32767).

// The date of "YYYY-MM-DD" when it is one of the calendar.
std::optional<std::chrono::year_month_day> ReadIsoDate(std::string_view text);

// "YYYY-MM-DD", the year at least four digits ("-005" before year 1).
std::string IsoDateText(std::chrono::year_month_day date);

// Days since 1970-01-01 of a date, and back.
inline int64_t DayNumberOf(std::chrono::year_month_day date) {
    return std::chrono::sys_days(date).time_since_epoch().count();
}
inline std::chrono::year_month_day DateOfDays(int64_t days) {
    return std::chrono::year_month_day(std::chrono::sys_days(std::chrono::days(days)));
}

// "2026-12-13T10:15:02+01:00": `when` on the local clock with the offset
// the system's time zone gives it then (RFC 3339; the year unpadded, as
// strftime's %Y writes it).
std::string LocalStampText(std::time_t when);
