// A backup is a snapshot taken at one instant (between two bookings) and an
// archive written from it later, on another thread, while the station books
// on; archives carry the station that made them, so that stations sharing a
// folder keep each other's; an archive of the writer of before still
// restores.
#include "BackupFixture.h"
#include "articles/ArticleTable.h"
#include "backup/BackupArchive.h"
#include "backup/BackupRestore.h"
#include "backup/StationBackup.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
constexpr std::time_t Noon = 1797163200; // 2026-12-13 12:00 UTC, a Sunday

std::map<std::string, std::string> Contents(const std::string& archive) {
    auto opened = OpenBackup(archive);
    EXPECT_TRUE(std::holds_alternative<std::vector<ArchiveMember>>(opened))
        << std::get<FileError>(opened).Describe();
    std::map<std::string, std::string> contents;
    if (auto* members = std::get_if<std::vector<ArchiveMember>>(&opened))
        for (const ArchiveMember& member : *members)
            contents[member.Name] = member.Bytes;
    return contents;
}

int64_t ClosingCount(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    int64_t count = -1;
    if (sqlite3_prepare_v2(db, "SELECT count(*) FROM closing", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return count;
}

class BackupSnapshotFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        station.Fill(7);
        // The station's history is written ahead (WAL), so that a reader
        // never holds its writer off.
        sqlite3* db = nullptr;
        sqlite3_open(station.data.File("history.sqlite").c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        auto opened = ArticleTable::Open(station.TablePath());
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ArticleTable>>(opened));
        table = std::move(std::get<std::unique_ptr<ArticleTable>>(opened));
        ASSERT_FALSE(std::holds_alternative<FileError>(table->BookSale(1, 2, 1)));
    }

    // What the station does after the snapshot: a booking, a closing in
    // the history (its own connection, as the station's), a changed file.
    void GoOnSelling() {
        for (int sale = 0; sale < 5; ++sale)
            ASSERT_FALSE(std::holds_alternative<FileError>(table->BookSale(sale % 7, 1, 1)));
        sqlite3* db = nullptr;
        sqlite3_open(station.data.File("history.sqlite").c_str(), &db);
        sqlite3_busy_timeout(db, 2000);
        ASSERT_EQ(
            sqlite3_exec(db, "insert into closing values (3, 1, 500)", nullptr, nullptr, nullptr),
            SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
        station.data.Write("Ports.txt", "19200 /dev/ttyS1\r\n");
    }

    // The archive holds the files as they stood at the snapshot.
    void ExpectTheFilesOfBefore(const std::string& archive) {
        auto contents = Contents(archive);
        EXPECT_EQ(contents["articles/articles.dbf"], table_);
        EXPECT_EQ(contents["articles/articles.dbf.journal"], journal_);
        EXPECT_EQ(contents["Ports.txt"], "9600 /dev/ttyUSB0\r\n");
        TempFolder restored;
        auto result = RestoreBackup(archive, restored.Path());
        ASSERT_TRUE(std::holds_alternative<RestoreResult>(result))
            << std::get<FileError>(result).Describe();
        EXPECT_EQ(ClosingCount(restored.File("history.sqlite")), 2) << "the closing after it";
        EXPECT_EQ(ClosingCount(station.data.File("history.sqlite")), 3);
        // The table and its journal copied at the same instant: nothing to
        // repair on opening.
        auto reopened = ArticleTable::Open(restored.File("articles/articles.dbf"));
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ArticleTable>>(reopened));
        EXPECT_TRUE(std::get<std::unique_ptr<ArticleTable>>(reopened)->TakeNotices().empty());
    }

    void NoteBefore() {
        table_ = station.shop.Read("articles.dbf");
        journal_ = station.shop.Read("articles.dbf.journal");
        ASSERT_FALSE(journal_.empty());
    }

    StationFolders station;
    TempFolder backups;
    std::unique_ptr<ArticleTable> table;
    std::string table_, journal_;
};

TEST_F(BackupSnapshotFixture, TheArchiveHoldsTheFilesAsTheyStoodAtTheSnapshot) {
    NoteBefore();
    SnapshotTaken taken = TakeSnapshot(PlanBackupOf(station.data.Dir(), table.get()),
                                       backups.Path(), TableHold::HeldHere, Noon);
    ASSERT_TRUE(taken.Snapshot) << taken.Error->Describe();
    GoOnSelling();
    auto written = WriteSnapshot(*taken.Snapshot);
    ASSERT_TRUE(std::holds_alternative<std::string>(written))
        << std::get<FileError>(written).Describe();
    ExpectTheFilesOfBefore(std::get<std::string>(written));
    taken.Snapshot.reset();
    EXPECT_EQ(backups.EntryCount(), 1u) << "no part or scratch folder left";
}

TEST_F(BackupSnapshotFixture, AWorkerWritesItWhileTheStationBooksOn) {
    NoteBefore();
    TempFolder log;
    AuditTrail trail(log.Dir(), "vemo");
    Audit::Install(&trail);
    BackupWorker worker;
    EXPECT_FALSE(worker.Start(PlanBackupOf(station.data.Dir(), table.get()), backups.Path(),
                              TableHold::HeldHere, Noon));
    GoOnSelling();
    std::optional<BackupOutcome> outcome = worker.Wait();
    Audit::Install(nullptr);
    ASSERT_TRUE(outcome);
    ASSERT_FALSE(outcome->Error) << outcome->Error->Describe();
    ExpectTheFilesOfBefore(outcome->ArchivePath);
    // Recorded by the thread that collected it.
    const auto entries = std::get<std::vector<AuditEntry>>(trail.Log().Read());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].Details, outcome->ArchivePath);
}

TEST_F(BackupSnapshotFixture, AStopGivesTheArchiveUpAndLeavesNothingBehind) {
    SnapshotTaken taken = TakeSnapshot(PlanBackupOf(station.data.Dir(), table.get()),
                                       backups.Path(), TableHold::HeldHere, Noon);
    ASSERT_TRUE(taken.Snapshot);
    const std::atomic<bool> stop{true};
    auto written = WriteSnapshot(*taken.Snapshot, &stop);
    ASSERT_TRUE(std::holds_alternative<FileError>(written));
    EXPECT_NE(std::get<FileError>(written).Message.find("given up"), std::string::npos);
    taken.Snapshot.reset();
    EXPECT_EQ(backups.EntryCount(), 0u);
}

// What a backup cut short by a crash leaves (the archive's ".part" and the
// scratch folder beside it) goes at this station's next backup; another
// station's, or one a backup under way holds, stays.
TEST_F(BackupSnapshotFixture, TheNextBackupClearsWhatACrashLeftOfThisStationsOnly) {
    const std::string self = StationIdOf(station.data.Dir());
    const std::string mine = "vemo-backup-20261212-120000-" + self + ".tar";
    const std::string theirs = "vemo-backup-20261212-120000-0123456789abcdef.tar";
    const std::string nameless = "vemo-backup-20261212-120000.tar";
    const std::string held = "vemo-backup-20261212-130000-" + self + ".tar";
    for (const std::string& name : {mine, theirs, nameless, held}) {
        backups.Write(name + ".part", "half an archive");
        backups.Write(name + ".part.d/history", "half a history");
    }
    const int lock = ::open(backups.File(held + ".part").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    const auto outcome = TakeBackup(PlanBackupOf(station.data.Dir(), table.get()), backups.Path(),
                                    TableHold::HeldHere, Noon);
    ::close(lock);
    ASSERT_FALSE(outcome.Error) << outcome.Error->Describe();
    EXPECT_FALSE(backups.Exists(mine + ".part"));
    EXPECT_FALSE(backups.Exists(mine + ".part.d"));
    for (const std::string& kept : {theirs, nameless, held}) {
        EXPECT_TRUE(backups.Exists(kept + ".part")) << kept;
        EXPECT_TRUE(backups.Exists(kept + ".part.d/history")) << kept;
    }

    // In the station's own folder, nameless leftovers can be no one else's.
    const std::string own = DefaultBackupFolder(station.data.Dir());
    station.data.Write("backups/" + nameless + ".part", "half an archive");
    ASSERT_FALSE(
        TakeBackup(PlanBackupOf(station.data.Dir(), table.get()), own, TableHold::HeldHere, Noon)
            .Error);
    EXPECT_FALSE(station.data.Exists("backups/" + nameless + ".part"));
}

// Two stations back up into one folder: each rotation removes only its own
// station's archives; nameless ones (of before identities) only in the
// station's own folder.
TEST_F(BackupSnapshotFixture, RotationInASharedFolderRemovesOnlyThisStationsArchives) {
    const std::string self = StationIdOf(station.data.Dir());
    const std::string other = "0123456789abcdef0123456789abcdef";
    std::vector<std::string> others;
    for (int day = 1; day <= 10; ++day) {
        const std::time_t when = Noon - day * 86400;
        for (const std::string& name :
             {BackupFileName(when, self), BackupFileName(when, other), BackupFileName(when)}) {
            backups.Write(name, "");
            fs::last_write_time(
                backups.File(name),
                std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(when)));
        }
        others.push_back(BackupFileName(when, other));
        others.push_back(BackupFileName(when));
    }
    const BackupRotation week{.Daily = 7, .Weekly = 0, .Monthly = 0};
    const auto outcome = TakeBackup(PlanBackupOf(station.data.Dir(), table.get()), backups.Path(),
                                    TableHold::HeldHere, Noon, week);
    ASSERT_FALSE(outcome.Error) << outcome.Error->Describe();
    std::vector<std::string> removed;
    for (const std::string& path : outcome.Removed)
        removed.push_back(fs::path(path).filename().string());
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{BackupFileName(Noon - 10 * 86400, self),
                                                 BackupFileName(Noon - 9 * 86400, self),
                                                 BackupFileName(Noon - 8 * 86400, self),
                                                 BackupFileName(Noon - 7 * 86400, self)}));
    for (const std::string& name : others)
        EXPECT_TRUE(backups.Exists(name)) << name;
    EXPECT_EQ(BackupStation(fs::path(outcome.ArchivePath).filename().string()), self);
}

// The hand-written writer of before made this archive (plain ustar, the
// same member names, named without a station): it checks and restores.
TEST(OldArchives, OneTheWriterOfBeforeMadeStillVerifiesAndRestores) {
    const std::string name = "vemo-backup-20261213-200821.tar";
    const std::string archive = std::string(VEMO_BACKUP_TEST_DATA) + name;
    EXPECT_TRUE(BackupTime(name));
    EXPECT_EQ(BackupStation(name), "");
    std::vector<std::string> flags;
    auto problems = VerifyBackup(archive, &flags);
    ASSERT_TRUE(std::holds_alternative<std::vector<std::string>>(problems))
        << std::get<FileError>(problems).Describe();
    EXPECT_EQ(std::get<std::vector<std::string>>(problems), std::vector<std::string>{});
    EXPECT_TRUE(flags.empty());
    TempFolder restored;
    auto result = RestoreBackup(archive, restored.Path());
    ASSERT_TRUE(std::holds_alternative<RestoreResult>(result))
        << std::get<FileError>(result).Describe();
    EXPECT_EQ(restored.Read("Ports.txt"), "9600 /dev/ttyUSB0\r\n");
    EXPECT_EQ(ClosingCount(restored.File("history.sqlite")), 1);
    auto table = ArticleTable::Open(restored.File("articles/articles.dbf"));
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ArticleTable>>(table));
    EXPECT_TRUE(std::get<std::unique_ptr<ArticleTable>>(table)->FindCode("8003"));
}

// `vemo backup --to DIR` carried out by a running station, maybe a service
// of another user with a /tmp of its own: a folder it does not see as the
// asker does, or cannot write, is refused before the request is taken on,
// and the asker told why.
TEST(BackupHandoverFolder, AFolderTheStationDoesNotReachIsRefusedAtOnce) {
    TempFolder data, there, elsewhere;
    there.Write("blocked", "a file where a folder should be");
    struct stat other {};
    ASSERT_EQ(::stat(elsewhere.Path().c_str(), &other), 0);
    const struct {
        const char* what;
        std::string folder;
        std::string seen; // "" as Ask writes it
        const char* refusal;
    } cases[] = {
        {"reached", there.File("new/sub"), "", nullptr},
        {"not writable", there.File("blocked/sub"), "", "cannot write there"},
        {"another folder of the same name", there.File("x"),
         "seen=" + std::to_string(other.st_dev) + " " + std::to_string(other.st_ino) + " " +
             there.Path() + "\n",
         "does not see the folder you see"},
    };
    for (const auto& c : cases) {
        if (c.seen.empty())
            ASSERT_FALSE(BackupHandover::Ask(data.Dir(), c.folder));
        else
            data.Write(BackupHandover::RequestName,
                       c.folder + "\nat=" + std::to_string(std::time(nullptr)) + "\n" + c.seen);
        const auto claimed = BackupHandover::Claim(data.Dir());
        const auto answer = BackupHandover::TakeAnswer(data.Dir());
        if (!c.refusal) {
            EXPECT_EQ(claimed, c.folder) << c.what;
            EXPECT_FALSE(answer) << c.what;
            EXPECT_TRUE(fs::is_directory(c.folder)) << c.what;
            continue;
        }
        EXPECT_FALSE(claimed) << c.what;
        ASSERT_TRUE(answer && answer->Error) << c.what;
        EXPECT_NE(answer->Error->Message.find(c.refusal), std::string::npos)
            << c.what << ": " << answer->Error->Message;
    }
}

} // namespace
