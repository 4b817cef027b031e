// The station's own backups: whether one is due, from the archives in the
// folder (at start) or from the day of the last closing backup; taken with
// the folder's rotation; a folder that cannot be written told, not thrown.
#include "backup/DailyBackup.h"
#include "BackupFixture.h"
#include "backup/BackupRotation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>

namespace {

constexpr std::time_t Hour = 60 * 60;
constexpr std::time_t Noon = 1797163200; // 2026-12-13 12:00 UTC, a Sunday

class DailyBackup : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        station.Fill();
    }
    // An archive as an earlier backup left it: named and written then (or
    // written at `written`).
    void OldArchive(std::time_t when, std::optional<std::time_t> written = {}) const {
        const std::string name = "backups/" + BackupFileName(when);
        station.data.Write(name, "");
        std::filesystem::last_write_time(
            station.data.File(name),
            std::chrono::file_clock::from_sys(
                std::chrono::system_clock::from_time_t(written.value_or(when))));
    }
    std::string Folder() const { return DefaultBackupFolder(station.data.Dir()); }
    BackupPlan Plan() const { return PlanBackup(station.data.Dir()); }

    StationFolders station;
};

TEST_F(DailyBackup, AtStartIsDueWhenTheNewestArchiveIsADayOld) {
    struct Case {
        const char* what;
        std::vector<std::time_t> archives;
        bool due;
    };
    const Case cases[] = {
        {"none yet", {}, true},
        {"newest an hour old", {Noon - 30 * Hour, Noon - Hour}, false},
        {"newest just under a day", {Noon - 24 * Hour + 60}, false},
        {"newest a day old", {Noon - 24 * Hour}, true},
        {"newest three days old, an older one too", {Noon - 100 * Hour, Noon - 72 * Hour}, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(Folder());
        for (std::time_t when : c.archives)
            OldArchive(when);
        const auto why = DailyBackupDue(Folder(), Noon, DailyBackupOccasion::Start);
        EXPECT_EQ(why.has_value(), c.due) << c.what << ": " << why.value_or("not due");
        const DailyBackupResult result = BackupAtStart(Plan(), Noon, TableHold::TakeLock);
        EXPECT_EQ(result.Due, c.due) << c.what;
        EXPECT_EQ(result.Taken(), c.due) << c.what << ": " << result.Problem;
        EXPECT_EQ(BackupsIn(Folder()).size(), c.archives.size() + (c.due ? 1 : 0)) << c.what;
    }
    std::filesystem::remove_all(Folder());
    OldArchive(Noon - 72 * Hour);
    EXPECT_EQ(DailyBackupDue(Folder(), Noon).value_or(""),
              "the newest backup is from 2026-12-10 12:00");
}

TEST_F(DailyBackup, AtTheFirstClosingOfEachDayOnly) {
    // A backup at start this morning does not stand in for the closing's.
    OldArchive(Noon - 4 * Hour);
    EXPECT_FALSE(DailyBackupDue(Folder(), Noon, DailyBackupOccasion::Start));
    const DailyBackupResult first = BackupAtClosing(Plan(), Noon, TableHold::TakeLock);
    EXPECT_TRUE(first.Due);
    ASSERT_TRUE(first.Taken()) << first.Problem;
    EXPECT_TRUE(first.Problem.empty()) << first.Problem;
    EXPECT_EQ(first.Why, "first closing of 2026-12-13");

    // The second closing that day, also from a program started afresh.
    const DailyBackupResult second = BackupAtClosing(Plan(), Noon + 6 * Hour, TableHold::TakeLock);
    EXPECT_FALSE(second.Due);
    EXPECT_FALSE(second.Taken());
    // The rotation keeps the day's newest: the closing's.
    const auto kept = BackupsIn(Folder());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Path, first.Outcome.ArchivePath);

    // Past midnight it is the next day's first.
    EXPECT_TRUE(DailyBackupDue(Folder(), Noon + 12 * Hour + 1, DailyBackupOccasion::FirstClosing));
}

TEST_F(DailyBackup, KeepsTheFoldersRotation) {
    // One archive at noon on each of the twenty days before.
    for (int day = 1; day <= 20; ++day)
        OldArchive(Noon - day * 24 * Hour);
    const DailyBackupResult result =
        RunDailyBackup(Plan(), Folder(), TableHold::TakeLock, Noon, DailyBackupOccasion::Start,
                       {.Daily = 7, .Weekly = 4, .Monthly = 12});
    ASSERT_TRUE(result.Taken()) << result.Problem;
    std::vector<std::time_t> kept;
    for (const DatedBackup& backup : BackupsIn(Folder()))
        kept.push_back(backup.When);
    // Today and the six days before; the newest of the two weeks before
    // (Sundays 12-06 and 11-29) and of November (Monday 11-30).
    const std::vector<std::time_t> expected = {Noon - 14 * 24 * Hour, Noon - 13 * 24 * Hour,
                                               Noon - 7 * 24 * Hour,  Noon - 6 * 24 * Hour,
                                               Noon - 5 * 24 * Hour,  Noon - 4 * 24 * Hour,
                                               Noon - 3 * 24 * Hour,  Noon - 2 * 24 * Hour,
                                               Noon - 24 * Hour,      Noon};
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(result.Outcome.Removed.size(), 11u);
}

TEST_F(DailyBackup, AFolderThatCannotBeWrittenIsToldAndStopsNothingElse) {
    // A file where the folder should be: not writable even for root.
    station.data.Write("backups", "not a folder");
    for (const auto occasion : {DailyBackupOccasion::Start, DailyBackupOccasion::FirstClosing}) {
        const DailyBackupResult result =
            RunDailyBackup(Plan(), Folder(), TableHold::TakeLock, Noon, occasion);
        EXPECT_TRUE(result.Due);
        EXPECT_FALSE(result.Taken());
        EXPECT_EQ(result.Problem.rfind("backup not taken: ", 0), 0u) << result.Problem;
        EXPECT_NE(result.Problem.find("backups"), std::string::npos) << result.Problem;
    }
    // Not taken, so the closing tries again; the station's files are as they were.
    EXPECT_TRUE(DailyBackupDue(Folder(), Noon + Hour, DailyBackupOccasion::FirstClosing));
    EXPECT_EQ(station.data.Read("backups"), "not a folder");
    AuditTrail trail(station.data.Dir(), "vemo");
    EXPECT_TRUE(trail.Record(AuditAction::Backup, "", "after a failed backup"));
}

// The archive just written is never the one rotation removes, and the
// newest of a day is the one written last, whatever its name: two backups
// in one second name the second a second ahead, and a third then takes the
// first's name again once rotation removed it; a clock set back names the
// next one earlier.
TEST_F(DailyBackup, RotationNeverRemovesTheArchiveJustWritten) {
    const struct {
        const char* what;
        std::vector<std::time_t> times;
    } cases[] = {
        {"three in one second", {Noon, Noon, Noon}},
        {"the clock set back two hours", {Noon, Noon - 2 * Hour}},
        {"set back past midnight", {Noon, Noon - 13 * Hour, Noon - 13 * Hour}},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(Folder());
        for (std::size_t at = 0; at < c.times.size(); ++at) {
            const BackupOutcome outcome =
                TakeBackup(Plan(), Folder(), TableHold::TakeLock, c.times[at]);
            ASSERT_FALSE(outcome.Error) << c.what;
            EXPECT_TRUE(std::filesystem::exists(outcome.ArchivePath))
                << c.what << ", backup " << at + 1 << ": " << outcome.ArchivePath << " removed";
            EXPECT_EQ(
                std::count(outcome.Removed.begin(), outcome.Removed.end(), outcome.ArchivePath), 0)
                << c.what;
        }
    }
}

// An archive named in the future (a clock set back since, a file copied in)
// stands for no backup of today: the automatic backups go on and say why.
TEST_F(DailyBackup, AnArchiveDatedInTheFutureDoesNotStopThem) {
    // Named a year ahead, written yesterday: yesterday's.
    OldArchive(Noon + 365 * 24 * Hour, Noon - 30 * Hour);
    EXPECT_EQ(DailyBackupDue(Folder(), Noon, DailyBackupOccasion::Start).value_or("not due"),
              "the newest backup is from 2026-12-12 06:00");
    // Written ahead of the clock too: named, and the backups go on.
    OldArchive(Noon + 400 * 24 * Hour, Noon + 400 * 24 * Hour);
    const auto why = DailyBackupDue(Folder(), Noon, DailyBackupOccasion::Start);
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("vemo-backup-20280117-120000.tar is dated ahead of the clock"),
              std::string::npos)
        << *why;
    EXPECT_TRUE(BackupAtStart(Plan(), Noon, TableHold::TakeLock).Taken());
    EXPECT_FALSE(DailyBackupDue(Folder(), Noon + Hour, DailyBackupOccasion::Start));
}

} // namespace
