/*
 * Tests station backups end to end: TakeBackup writes a plain tar named after the station's
 * identity with a manifest in sha256sum's form, OpenBackup and VerifyBackup find damaged or
 * unusable archives, and RestoreBackup rebuilds a station folder from one. The BackupArchive
 * fixture fills a station's folders and sets TZ to UTC, so names built from Noon show its UTC
 * time. RestoreOver restores into a folder once and then checks restoring over it again: refused
 * while a station or its table is in use, newer files kept unless forced, replaced files moved
 * aside, and the history's write-ahead log kept off the restored file. A last test checks that a
 * failed backup lands in the installed audit trail.
 */
#include "backup/BackupArchive.h"
#include "BackupFixture.h"
#include "articles/ArticleTable.h"
#include "backup/BackupRestore.h"
#include "backup/StationBackup.h"
#include "common/StationPresence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
constexpr std::time_t Noon = 1797163200; // 2026-12-13 12:00 UTC

// Member names in archive order.
std::vector<std::string> Names(const std::vector<ArchiveMember>& members) {
    std::vector<std::string> names;
    for (const ArchiveMember& member : members)
        names.push_back(member.Name);
    return names;
}

class BackupArchive : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        station.Fill();
    }
    std::string Backup() {
        // TakeLock: the backup takes the table's lock itself. The message after EXPECT_FALSE is
        // built only when the check fails, that is when Error is set.
        const auto outcome =
            TakeBackup(PlanBackup(station.data.Dir()), backups.Path(), TableHold::TakeLock, Noon);
        EXPECT_FALSE(outcome.Error) << outcome.Error->Describe();
        return outcome.ArchivePath;
    }

    StationFolders station;
    TempFolder backups;
};

TEST_F(BackupArchive, HoldsTheStationsFilesAndAManifestThatToolsCheck) {
    const std::string archive = Backup();
    // Named by the station that made it: its identity, made with its first
    // backup when it had none and kept in the data folder.
    const std::string id = StationIdOf(station.data.Dir());
    EXPECT_EQ(station.data.Read("station.id"), id + "\n");
    // Program name, Noon as date and time, then the station's identity.
    EXPECT_EQ(archive, backups.File("vemo-backup-20261213-120000-" + id + ".tar"));
    const auto members = std::get<std::vector<ArchiveMember>>(OpenBackup(archive));
    // The table is stored under articles/ and the shop's files under conf/. OpenBackup does not
    // list the manifest, though tar extracts it below.
    EXPECT_EQ(Names(members), (std::vector<std::string>{"articles/articles.dbf", "Default.txt",
                                                        "Ports.txt", "audit.log", "history.sqlite",
                                                        "conf/shop.dat", "conf/shop.inv"}));
    EXPECT_EQ(members[0].Bytes, station.shop.Read("articles.dbf"));

    // Plain tar, and the manifest in sha256sum's own form.
    TempFolder unpacked;
    // -m gives the extracted files the current time instead of the archive's, and --quiet prints
    // only failures; exit status 0 means every listed checksum matched.
    const std::string command = "cd " + unpacked.Path() + " && tar -xmf " + archive +
                                " && sha256sum --quiet -c MANIFEST.sha256";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(TarArchive, LongNamesGoIntoTheHeadersPrefixAndComeBack) {
    const std::string longName = "conf/" + std::string(90, 'x') + ".dat";
    const std::vector<ArchiveMember> members = {{"Ports.txt", "9600 /dev/ttyS0\r\n", 0},
                                                {longName, "data", 0}};
    const auto read = TarArchive::Read(TarArchive::Write(members));
    ASSERT_TRUE(std::holds_alternative<std::vector<ArchiveMember>>(read));
    const auto& back = std::get<std::vector<ArchiveMember>>(read);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].Name, longName);
    EXPECT_EQ(back[1].Bytes, "data");
    // Refused names: a parent step, an absolute path, a "." step, an empty step and an empty name.
    for (const char* unsafe : {"../Ports.txt", "/etc/passwd", "a/./b", "a//b", ""})
        EXPECT_FALSE(TarArchive::SafeName(unsafe)) << unsafe;
    // A ustar name over the 100-byte name field must be split at a slash into prefix and name; 101
    // characters with no slash cannot be split.
    EXPECT_FALSE(TarArchive::SafeName(std::string(101, 'x'))) << "no folder to cut at";
}

TEST_F(BackupArchive, OpeningFindsADamagedArchive) {
    const std::string archive = Backup();
    const std::string whole = backups.Read(fs::path(archive).filename());
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"a byte of the table changed", std::string(whole).replace(600, 1, "#"),
         "articles/articles.dbf: its checksum does not match"},
        {"a header changed", std::string(whole).replace(10, 1, "X"), "header at byte 0 is damaged"},
        {"cut short", whole.substr(0, whole.size() / 2), ""},
    };
    for (const auto& c : cases) {
        backups.Write("damaged.tar", c.bytes);
        auto opened = OpenBackup(backups.File("damaged.tar"));
        ASSERT_TRUE(std::holds_alternative<FileError>(opened)) << c.what;
        EXPECT_NE(std::get<FileError>(opened).Message.find(c.reason), std::string::npos)
            << c.what << ": " << std::get<FileError>(opened).Message;
    }
}

TEST_F(BackupArchive, RestoreMakesAStationOfItsOwnThatOpensTheTable) {
    const std::string archive = Backup();
    // A sound archive verifies with an empty list of problems.
    EXPECT_EQ(std::get<std::vector<std::string>>(VerifyBackup(archive)),
              std::vector<std::string>{});
    TempFolder restored;
    auto result = RestoreBackup(archive, restored.Path());
    ASSERT_TRUE(std::holds_alternative<RestoreResult>(result))
        << std::get<FileError>(result).Describe();
    EXPECT_EQ(std::get<RestoreResult>(result).TablePath, restored.File("articles/articles.dbf"));
    EXPECT_EQ(restored.Read("articles/articles.dbf"), station.shop.Read("articles.dbf"));
    EXPECT_EQ(restored.Read("Ports.txt"), station.data.Read("Ports.txt"));
    EXPECT_EQ(restored.Read("conf/shop.dat"), station.shop.Read("shop.dat"));
    // Only files the plan takes are restored, and conf/notes.txt is not among them.
    EXPECT_FALSE(restored.Exists("conf/notes.txt"));
    EXPECT_EQ(restored.Read("history.sqlite").substr(0, 15), "SQLite format 3");

    // The restored folder is itself a station layout that PlanBackup can read.
    const BackupPlan plan = PlanBackup(restored.Dir());
    EXPECT_EQ(plan.TablePath, restored.File("articles/articles.dbf"));
    EXPECT_EQ(plan.ConfigFolder, restored.File("conf/"));
    auto table = ArticleTable::Open(plan.TablePath);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ArticleTable>>(table));
    EXPECT_TRUE(std::get<std::unique_ptr<ArticleTable>>(table)->FindCode("8005"));
    // articles, conf, Default.txt, Ports.txt, audit.log and history.sqlite: six entries, with no
    // station.id and nothing else left over.
    EXPECT_EQ(restored.EntryCount(), 6u) << "no scratch folder left behind";
}

TEST_F(BackupArchive, AnArchiveWhoseFilesTheStationCannotOpenIsNotRestored) {
    // Checksums hold, but the table is no table and the audit log's chain breaks.
    std::string log = station.data.Read("audit.log");
    log.replace(log.find("load-database"), 4, "LOAD");
    // The archive is written from these bytes, so its checksums fit the bad files.
    const auto written = WriteBackup(
        backups.Path(),
        {{"articles/articles.dbf", "not a dBASE table", Noon}, {"audit.log", log, Noon}}, Noon);
    const std::string archive = std::get<std::string>(written);
    // With no flags list passed, the log's break is counted among the problems, listed in member
    // order after the table's.
    const auto problems = std::get<std::vector<std::string>>(VerifyBackup(archive));
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0].rfind("articles/articles.dbf: ", 0), 0u) << problems[0];
    EXPECT_EQ(problems[1].rfind("audit.log: line 1 does not follow", 0), 0u) << problems[1];

    TempFolder restored;
    EXPECT_TRUE(std::holds_alternative<FileError>(RestoreBackup(archive, restored.Path())));
    // A refused restore leaves the target folder empty.
    EXPECT_EQ(restored.EntryCount(), 0u);
}

TEST_F(BackupArchive, ATableAnotherProgramHoldsIsLeftToItAndOneHeldHereIsCopied) {
    // Opening the table here holds its lock, which a backup taking the lock itself finds held.
    auto opened = ArticleTable::Open(station.TablePath());
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ArticleTable>>(opened));
    const BackupPlan plan = PlanBackup(station.data.Dir());
    const auto elsewhere = TakeBackup(plan, backups.Path(), TableHold::TakeLock, Noon);
    // No archive is taken, and nothing is written to the backups folder.
    EXPECT_TRUE(elsewhere.TableHeldElsewhere);
    EXPECT_TRUE(elsewhere.ArchivePath.empty());
    EXPECT_EQ(backups.EntryCount(), 0u);

    // HeldHere: the lock is this process's own, so the table is copied, and the journal beside it
    // is archived right after it.
    const auto here = TakeBackup(plan, backups.Path(), TableHold::HeldHere, Noon);
    EXPECT_FALSE(here.Error);
    const auto members = std::get<std::vector<ArchiveMember>>(OpenBackup(here.ArchivePath));
    EXPECT_EQ(members[1].Name, "articles/articles.dbf.journal");
}

TEST_F(BackupArchive, AFolderThatCannotBeWrittenIsReported) {
    // A file where a folder is needed, so blocked/sub cannot be created; the error names that
    // path.
    backups.Write("blocked", "a file where the folder should be");
    const auto outcome = TakeBackup(PlanBackup(station.data.Dir()), backups.File("blocked/sub"),
                                    TableHold::TakeLock, Noon);
    ASSERT_TRUE(outcome.Error);
    EXPECT_NE(outcome.Error->Describe().find("blocked/sub"), std::string::npos);
}

// A break in the archive's audit log (a line torn by a full disk, or one
// changed) is the log's: the table, the history and the rest are restored,
// the log as it is, and the break is flagged.
TEST_F(BackupArchive, AnArchiveWhoseLogDoesNotVerifyIsRestoredAndTheLogFlagged) {
    std::string log = station.data.Read("audit.log");
    log.replace(log.find("load-database"), 4, "LOAD");
    // The station's own log is changed before the backup, so the archive's checksums hold for it.
    station.data.Write("audit.log", log);
    const std::string archive = Backup();
    std::vector<std::string> flags;
    const auto problems = VerifyBackup(archive, &flags);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(problems));
    // Given a flags list, the log's break goes there and is no problem: VerifyBackup finds nothing
    // to refuse.
    EXPECT_EQ(std::get<std::vector<std::string>>(problems), std::vector<std::string>{});
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0].rfind("audit.log: line 1 does not follow", 0), 0u) << flags[0];

    TempFolder restored;
    auto result = RestoreBackup(archive, restored.Path());
    ASSERT_TRUE(std::holds_alternative<RestoreResult>(result))
        << std::get<FileError>(result).Describe();
    // The restore returns the same flags and restores the log unchanged along with the table.
    EXPECT_EQ(std::get<RestoreResult>(result).LogFlags, flags);
    EXPECT_EQ(restored.Read("articles/articles.dbf"), station.shop.Read("articles.dbf"));
    EXPECT_EQ(restored.Read("audit.log"), log);
}

// An archive without data files restored into an empty folder: the folder
// is a station of its own, not one that saves into the old station's
// folder.
TEST_F(BackupArchive, ARestoredFolderNamesNoFolderOfTheOldStation) {
    // An archive holding only Default.txt and Ports.txt.
    const auto written = WriteBackup(backups.Path(),
                                     {{"Default.txt", station.data.Read("Default.txt"), Noon},
                                      {"Ports.txt", station.data.Read("Ports.txt"), Noon}},
                                     Noon);
    TempFolder restored;
    auto result = RestoreBackup(std::get<std::string>(written), restored.Path());
    ASSERT_TRUE(std::holds_alternative<RestoreResult>(result))
        << std::get<FileError>(result).Describe();
    const BackupPlan plan = PlanBackup(restored.Dir());
    // The restored folder's plan keeps its configuration in the folder itself.
    EXPECT_EQ(plan.ConfigFolder, restored.Dir());
}

class RestoreOver : public BackupArchive {
  protected:
    // A folder restored once, as a shop's station runs on it.
    void SetUp() override {
        // The base SetUp fills the station and sets TZ first; a failed restore here ends the test
        // before its body runs.
        BackupArchive::SetUp();
        archive = Backup();
        ASSERT_TRUE(std::holds_alternative<RestoreResult>(RestoreBackup(archive, target.Path())));
    }
    // A file of the folder written after the backup was taken.
    void Later(const std::string& name, const std::string& bytes) {
        // Moves the file's modification time an hour past when it was written, so it counts as
        // newer than the archive.
        target.Write(name, bytes);
        fs::last_write_time(target.File(name),
                            fs::last_write_time(target.File(name)) + std::chrono::hours(1));
    }
    std::string archive;
    TempFolder target;
};

TEST_F(RestoreOver, IsRefusedWhileAStationRunsOnTheFolder) {
    const std::string before = target.Read("audit.log");
    {
        // While this object exists the folder counts as running a station, and the restore is
        // refused without touching it.
        StationPresence running(target.Dir());
        auto result = RestoreBackup(archive, target.Path());
        ASSERT_TRUE(std::holds_alternative<FileError>(result));
        EXPECT_NE(std::get<FileError>(result).Message.find("a station is running"),
                  std::string::npos)
            << std::get<FileError>(result).Describe();
    }
    EXPECT_EQ(target.Read("audit.log"), before);
    // Once the presence is gone, the same restore succeeds.
    EXPECT_TRUE(std::holds_alternative<RestoreResult>(RestoreBackup(archive, target.Path())));
}

// The station's table may be anywhere "Default.txt" says (the service's
// layout keeps it outside DIR/articles/): held, the restore is refused.
TEST_F(RestoreOver, IsRefusedWhileTheTableTheFolderNamesIsHeld) {
    // Points the folder's table at the station's shop folder, outside the target; the restore
    // checks that table's lock.
    target.Write("Default.txt", "0 0 0\r\n" + station.shop.Dir() + "\r\narticles.dbf\r\n" +
                                    station.shop.Dir() + "\r\n" + station.shop.Dir() +
                                    "\r\nCourierCTT\r\n");
    auto table = ArticleTable::Open(station.TablePath());
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ArticleTable>>(table));
    auto result = RestoreBackup(archive, target.Path());
    ASSERT_TRUE(std::holds_alternative<FileError>(result));
    // The error names the held table, not a file of the target folder.
    EXPECT_EQ(std::get<FileError>(result).File, station.TablePath());
}

TEST_F(RestoreOver, NewerDataIsKeptUnlessForcedAndThenMovedAsideNotDeleted) {
    // A record written after the restore makes the target's log newer than the archive's.
    AuditTrail trail(target.Dir(), "vemo");
    ASSERT_TRUE(trail.Record(AuditAction::SaveConfFile, "", "after-the-backup.dat"));
    const std::string newerLog = target.Read("audit.log");
    Later("audit.log", newerLog);
    auto refused = RestoreBackup(archive, target.Path());
    ASSERT_TRUE(std::holds_alternative<FileError>(refused));
    EXPECT_EQ(std::get<FileError>(refused).File, target.File("audit.log"));
    EXPECT_NE(std::get<FileError>(refused).Message.find("--force"), std::string::npos);
    // Refused: the newer log is left untouched.
    EXPECT_EQ(target.Read("audit.log"), newerLog);

    RestoreOptions force;
    force.Force = true;
    // The aside folder is named from Now: an hour past Noon, shown in UTC.
    force.Now = Noon + 3600;
    auto result = RestoreBackup(archive, target.Path(), force);
    ASSERT_TRUE(std::holds_alternative<RestoreResult>(result))
        << std::get<FileError>(result).Describe();
    const auto& restored = std::get<RestoreResult>(result);
    EXPECT_EQ(restored.AsideFolder, target.File("replaced-20261213-130000/"));
    EXPECT_NE(std::find(restored.Replaced.begin(), restored.Replaced.end(), "audit.log"),
              restored.Replaced.end());
    EXPECT_EQ(target.Read("replaced-20261213-130000/audit.log"), newerLog);
    // The log now holds the archive's copy, the station's log as it was at the backup.
    EXPECT_EQ(target.Read("audit.log"), station.data.Read("audit.log"));
}

// Older data, or the same, is restored over without being asked; what it
// replaces is kept aside all the same.
TEST_F(RestoreOver, OlderDataIsReplacedAndKeptAside) {
    target.Write("Ports.txt", "19200 /dev/ttyS1\r\n");
    // Two days older than written, so older than the archive and replaced without --force.
    fs::last_write_time(target.File("Ports.txt"),
                        fs::last_write_time(target.File("Ports.txt")) - std::chrono::hours(48));
    RestoreOptions options;
    options.Now = Noon;
    auto result = RestoreBackup(archive, target.Path(), options);
    ASSERT_TRUE(std::holds_alternative<RestoreResult>(result))
        << std::get<FileError>(result).Describe();
    EXPECT_EQ(target.Read("Ports.txt"), station.data.Read("Ports.txt"));
    // The aside folder is named from options.Now, Noon here.
    EXPECT_EQ(target.Read("replaced-20261213-120000/Ports.txt"), "19200 /dev/ttyS1\r\n");
}

// The station keeps the history's write-ahead log beside it (also once it
// has closed the file); that log belongs to the file the restore replaces:
// left beside the restored one, SQLite would replay its pages onto it.
TEST_F(RestoreOver, TheReplacedHistorysWriteAheadLogIsNotReplayedOntoTheRestoredOne) {
    const std::string history = target.File("history.sqlite");
    // Read only: a reader that may write would fold the log in as it closes.
    const auto closings = [&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(history.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        int64_t count = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM closing", -1, &statement, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return count;
    };
    // The restored history holds two closings.
    ASSERT_EQ(closings(), 2);
    // A closing after the restore, as the station writes it; `closed`: the
    // station closed the file (its log folded in and kept), or was killed
    // with the closing in the log only.
    const auto closeOneMore = [&](bool closed) {
        // A separate process, so its connection and its sudden exit do not touch the test's own
        // state. ASSERT here only leaves this lambda.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            sqlite3* db = nullptr;
            // WAL mode with no automatic checkpoint, and a persistent log file, so the -wal file
            // stays beside the history even after a clean close.
            sqlite3_open(history.c_str(), &db);
            sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0", nullptr,
                         nullptr, nullptr);
            int persist = 1;
            sqlite3_file_control(db, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
            sqlite3_exec(db, "INSERT INTO closing VALUES (3, 1, 500)", nullptr, nullptr, nullptr);
            // Without a close, _exit leaves the new row in the write-ahead log only, as a killed
            // station would.
            if (closed) sqlite3_close(db);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // Either way the log file is there and not empty, and a reader sees three closings.
        ASSERT_GT(fs::file_size(history + "-wal"), 0u);
        ASSERT_EQ(closings(), 3);
    };
    RestoreOptions force;
    force.Force = true;
    force.Now = Noon + 7200;
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "killed");
        closeOneMore(closed);
        // The closing is newer than the archive, in the file or in its log.
        auto refused = RestoreBackup(archive, target.Path());
        ASSERT_TRUE(std::holds_alternative<FileError>(refused));
        EXPECT_NE(std::get<FileError>(refused).Message.find("--force"), std::string::npos);
        EXPECT_EQ(closings(), 3);
        // Each pass moves Now on by 60 seconds, to Noon + 7260 and then Noon + 7320, so every
        // forced restore gets an aside folder of its own.
        force.Now += 60;
        auto result = RestoreBackup(archive, target.Path(), force);
        ASSERT_TRUE(std::holds_alternative<RestoreResult>(result))
            << std::get<FileError>(result).Describe();
        // Back to two: the restored file was not given the replaced file's log pages.
        EXPECT_EQ(closings(), 2);
        // The write-ahead log is among the files moved aside.
        const auto& replaced = std::get<RestoreResult>(result).Replaced;
        EXPECT_NE(std::find(replaced.begin(), replaced.end(), "history.sqlite-wal"),
                  replaced.end());
    }
}

} // namespace

namespace {

// A backup that fails is on record too, by the program that tried.
TEST(BackupAudited, ABackupThatFailsIsRecorded) {
    StationFolders station;
    station.Fill();
    TempFolder log;
    AuditTrail trail(log.Dir(), "vemo");
    // The trail is installed before the backup, so the backup's failure is recorded in it.
    Audit::Install(&trail);
    log.Write("blocked", "a file where the folder should be");
    const auto outcome = TakeBackup(PlanBackup(station.data.Dir()), log.File("blocked/sub"),
                                    TableHold::TakeLock, Noon);
    // Taken out before any assertion can return, since the installed trail is global and this one
    // is a local.
    Audit::Install(nullptr);
    ASSERT_TRUE(outcome.Error);
    const auto entries = std::get<std::vector<AuditEntry>>(trail.Log().Read());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Action, "backup");
    // The entry is made by the trail of this process, and its details start with "not taken into"
    // and the path.
    EXPECT_EQ(entries[0].Details.rfind("not taken into " + log.File("blocked/sub"), 0), 0u)
        << entries[0].Details;
}

} // namespace
