#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

// The periods a moment of the shop's local time falls in, as the archive
// stores them beside each row: grouping by them needs no date function, so
// SQLite and PostgreSQL group alike.
struct PeriodKeys {
    std::string Day;   // "2026-12-13"
    std::string Week;  // "2026-W50", ISO 8601 (weeks from Monday; week 1 holds a Thursday)
    std::string Month; // "2026-12"
    std::string Year;  // "2026"
    int Weekday = 1;   // 1 Monday .. 7 Sunday
    int Hour = 0;
};

// From a local time stamp "2026-12-13T10:15:02+01:00" (the offset, when
// there, is not used: the shop's day is the one on its clock).
std::optional<PeriodKeys> PeriodKeysOf(std::string_view stamp);
// The same of day number `days` (as DayNumber counts) at `hour`, without a
// stamp to read: what an upload of a year of bookings works out.
PeriodKeys PeriodKeysOfDayNumber(int64_t days, int hour);

// How a booking keeps its time stamp: "2026-12-13T10:15:02+01:00" as the
// seconds of that clock time since 1970-01-01T00:00:00 (Time) and the
// offset in minutes (Zone, none for a stamp without one); a stamp of another
// form (a shorter time, fractions, "Z", a year before 1970) as it was
// (Text), which the station then keeps whole. Written back by SQLite's
// strftime('%Y-%m-%dT%H:%M:%S', Time, 'unixepoch') and the offset, it is
// the stamp byte for byte.
struct StampParts {
    std::optional<int64_t> Time;
    std::optional<int64_t> Zone;
    std::optional<std::string> Text;
};
StampParts SplitStamp(std::string_view stamp);

// An article's code as the number a booking keeps it as: digits without a
// leading zero (or "0"), up to 18 of them; nothing for any other code, which
// is kept as text.
std::optional<int64_t> CodeNumber(std::string_view code);

// "2026-12-13T10:15:02+01:00": `when` in local time with its offset.
std::string LocalStamp(std::time_t when);

// Whether `text` is a date of the calendar written "YYYY-MM-DD".
bool IsIsoDate(std::string_view text);

// Days since 1970-01-01 of a date "YYYY-MM-DD", or nothing when it is none.
std::optional<int64_t> DayNumber(std::string_view date);
// The date "YYYY-MM-DD" of a day number, as DayNumber counts.
std::string DateOfDayNumber(int64_t days);
