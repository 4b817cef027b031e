#include "history/PeriodKeys.h"

#include <gtest/gtest.h>

namespace {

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
    for (const char* bad : {"2026-02-29T10:00:00", "2026-13-01T10:00:00", "2026-12-13 10:00:00",
                            "2026-12-13T24:00:00", "2026-12-1", ""})
        EXPECT_FALSE(PeriodKeysOf(bad)) << bad;
    EXPECT_TRUE(IsIsoDate("2024-02-29"));
    EXPECT_FALSE(IsIsoDate("2023-02-29"));
    EXPECT_FALSE(IsIsoDate("2023-2-28"));
}

} // namespace
