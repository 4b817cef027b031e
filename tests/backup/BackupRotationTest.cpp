#include "backup/BackupRotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

std::time_t Utc(int year, int month, int day, int hour = 12) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    return ::timegm(&t);
}

std::vector<std::string> Sorted(std::vector<std::string> paths) {
    std::sort(paths.begin(), paths.end());
    return paths;
}

TEST(BackupRotation, KeepsTheNewestOfEachDayWeekAndMonth) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    std::vector<DatedBackup> backups;
    // Two a day for the last ten days (Thursday 2026-12-03 to Saturday 12-12) ...
    for (int day = 3; day <= 12; ++day)
        for (int hour : {9, 18})
            backups.push_back(
                {"d" + std::to_string(day) + "h" + std::to_string(hour), Utc(2026, 12, day, hour)});
    // ... and one a month before that.
    for (int month = 1; month <= 11; ++month)
        backups.push_back({"m" + std::to_string(month), Utc(2026, month, 15)});
    backups.push_back({"m2025-12", Utc(2025, 12, 15)});
    backups.push_back({"m2025-11", Utc(2025, 11, 15)});

    const auto removed = Sorted(BackupsToRemove(backups, {}));
    // Kept: the evenings of the seven newest days (the 6th to the 12th), the
    // newest of the weeks of Monday 12-07 and 11-30 (kept as days already),
    // of 11-09 (m11) and of October's week (m10), and the newest of the
    // twelve months December 2026 back to January 2026. So the mornings go,
    // the evenings of the 3rd to the 5th (older than their week's newest),
    // and the two months of 2025.
    std::vector<std::string> expected;
    for (int day = 3; day <= 12; ++day)
        expected.push_back("d" + std::to_string(day) + "h9");
    for (const char* gone : {"d3h18", "d4h18", "d5h18", "m2025-12", "m2025-11"})
        expected.push_back(gone);
    EXPECT_EQ(removed, Sorted(expected));
}

TEST(BackupRotation, FewBackupsAreAllKept) {
    const std::vector<DatedBackup> backups = {{"a", Utc(2026, 1, 1)}, {"b", Utc(2026, 3, 1)}};
    EXPECT_TRUE(BackupsToRemove(backups, {}).empty());
    EXPECT_EQ(BackupsToRemove(backups, {.Daily = 1, .Weekly = 0, .Monthly = 0}),
              std::vector<std::string>{"a"});
}

TEST(BackupRotation, TheNewestOfADayIsTheOneWrittenLastAndTheOneJustWrittenStays) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const std::time_t noon = Utc(2026, 12, 13);
    const int64_t second = 1'000'000'000;
    // Named a second ahead but written first, and named at noon but
    // written after it.
    const std::vector<DatedBackup> backups = {{"ahead", noon + 1, noon * second},
                                              {"later", noon, noon * second + 5}};
    const BackupRotation oneDay{.Daily = 1, .Weekly = 0, .Monthly = 0};
    EXPECT_EQ(BackupsToRemove(backups, oneDay), std::vector<std::string>{"ahead"});
    // A clock set back: the rules keep the older day's, and the one just
    // written stays all the same.
    const std::vector<DatedBackup> setBack = {{"before", noon, noon * second},
                                              {"now", noon - 86400, (noon - 86400) * second}};
    EXPECT_EQ(BackupsToRemove(setBack, oneDay), std::vector<std::string>{"now"});
    EXPECT_TRUE(BackupsToRemove(setBack, oneDay, "now").empty());
}

} // namespace
