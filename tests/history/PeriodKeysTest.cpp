/*
 * Tests the date helpers of history/PeriodKeys.h. PeriodKeysOf splits a local stamp into day, ISO
 * week, month, year, weekday and hour, and refuses malformed stamps. IsIsoDate and DayNumber check
 * calendar dates, and DayNumber and DateOfDayNumber convert between dates and days since
 * 1970-01-01 in both directions. LocalStamp must print the same text as strftime, with a colon in
 * the offset, across several POSIX zone rules.
 */
#include "history/PeriodKeys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Each case pairs one stamp with the ISO week, weekday and hour it must yield. As the cases show,
// weekdays run from Monday 1 (2024-12-30) to Sunday 7 (2026-12-13).
struct KeysCase {
    const char* stamp;
    const char* week;
    int weekday;
    int hour;
};

// Weeks at the turn of the year are where ISO weeks and calendar years part.
const KeysCase Cases[] = {
    {"2026-12-13T18:30:00+01:00", "2026-W50", 7, 18},
    {"2021-01-03T00:00:00+01:00", "2020-W53", 7, 0},
    {"2024-12-30T23:59:59+01:00", "2025-W01", 1, 23},
    {"2020-02-29T07:05:00+01:00", "2020-W09", 6, 7},
    {"2027-01-01T12:00:00", "2026-W53", 5, 12},
};

TEST(PeriodKeys, DayWeekMonthYearOfALocalStamp) {
    // Day, month and year must be prefixes of the stamp, so the offset never shifts them. The last
    // case shows that a stamp without an offset is also accepted.
    for (const KeysCase& c : Cases) {
        const auto keys = PeriodKeysOf(c.stamp);
        ASSERT_TRUE(keys) << c.stamp;
        const std::string stamp = c.stamp;
        EXPECT_EQ(keys->Day, stamp.substr(0, 10)) << c.stamp;
        EXPECT_EQ(keys->Month, stamp.substr(0, 7)) << c.stamp;
        EXPECT_EQ(keys->Year, stamp.substr(0, 4)) << c.stamp;
        EXPECT_EQ(keys->Week, c.week) << c.stamp;
        EXPECT_EQ(keys->Weekday, c.weekday) << c.stamp;
        EXPECT_EQ(keys->Hour, c.hour) << c.stamp;
    }
}

TEST(PeriodKeys, ANonDateIsRefused) {
    // The bad inputs are February 29 of a non-leap year, month 13, a space in place of T, hour 24,
    // and a date cut short.
    for (const char* bad : {"2026-02-29T10:00:00", "2026-13-01T10:00:00", "2026-12-13 10:00:00",
                            "2026-12-13T24:00:00", "2026-12-1", ""})
        EXPECT_FALSE(PeriodKeysOf(bad)) << bad;
    // 2024 is a leap year and 2023 is not. A single-digit month is refused even when the date
    // exists.
    EXPECT_TRUE(IsIsoDate("2024-02-29"));
    EXPECT_FALSE(IsIsoDate("2023-02-29"));
    EXPECT_FALSE(IsIsoDate("2023-2-28"));
}

TEST(PeriodKeys, DayNumbersCountFromTheFirstOfJanuary1970) {
    // Dates before 1970 get negative numbers. For example, 1970 to 1999 hold 10957 days (30×365
    // plus 7 leap days), and January and February 2000 add 60, giving 11017 for 2000-03-01.
    const std::pair<const char*, int64_t> cases[] = {
        {"1970-01-01", 0},       {"1969-12-31", -1},      {"2000-03-01", 11017},
        {"1600-02-29", -135081}, {"0001-01-01", -719162}, {"9999-12-31", 2932896},
    };
    for (const auto& [date, days] : cases) {
        EXPECT_EQ(DayNumber(date), days) << date;
        EXPECT_EQ(DateOfDayNumber(days), date) << days;
    }
    // 2100 is divisible by 100 but not by 400, so it has no February 29, while 1600 does.
    EXPECT_EQ(DayNumber("2100-02-29"), std::nullopt);
    EXPECT_EQ(DayNumber("2026-12-32"), std::nullopt);
}

// What the station wrote before: strftime's "+0100" with a colon put in.
std::string StrftimeStamp(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char clock[48], zone[16], text[64];
    std::strftime(clock, sizeof clock, "%Y-%m-%dT%H:%M:%S", &local);
    std::strftime(zone, sizeof zone, "%z", &local);
    // %z gives text such as "+0545". The first three characters, a colon and the rest make
    // "+05:45".
    std::snprintf(text, sizeof text, "%s%.3s:%s", clock, zone, zone + 3);
    return text;
}

TEST(PeriodKeys, ALocalStampIsStrftimesWithAColonInTheOffset) {
    const char* const before = std::getenv("TZ");
    // TZ is saved and restored at the end, because setenv changes it for the whole process.
    const std::optional<std::string> saved = before ? std::optional(before) : std::nullopt;
    // Zones as POSIX rules, so no time zone files are needed: a summer time,
    // half and three-quarter hours, west of Greenwich, none.
    const char* zones[] = {"CET-1CEST,M3.5.0,M10.5.0/3", "NST3:30NDT,M3.2.0,M11.1.0",
                           "<+0545>-5:45", "<-01>1", "UTC0"};
    // Around 1970, a leap day, the summer time's turns in 2026, a year's end.
    const std::time_t moments[] = {0,          -1,         -86401,     951782400,
                                   1774746000, 1774745999, 1792890000, 1792893600,
                                   1798761599, 1798761600, 4102444800};
    for (const char* zone : zones) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        for (const std::time_t when : moments)
            EXPECT_EQ(LocalStamp(when), StrftimeStamp(when)) << zone << " " << when;
    }
    ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    ::tzset();
    // The same wall-clock time, 12:15:02, carries +01:00 in winter and +02:00 in summer under the
    // CET rule.
    EXPECT_EQ(LocalStamp(1797160502), "2026-12-13T12:15:02+01:00");
    EXPECT_EQ(LocalStamp(1780222502), "2026-05-31T12:15:02+02:00");
    if (saved)
        ::setenv("TZ", saved->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
}

} // namespace
