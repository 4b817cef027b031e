// The audit log's newest entry kept in the history, and a history file of
// the first version brought up to date.
#include "HistoryFixture.h"
#include "audit/AuditTrail.h"
#include "history/HistorySchema.h"

#include <sqlite3.h>

namespace {

// Returns the first column of the first row as text. It gives "" when there is no row, "NULL" for
// an SQL null, and "error: " plus the message when the statement fails, so each test compares a
// single string in every case.
std::string One(HistoryStore& store, const std::string& sql) {
    auto rows = store.Run(sql, {});
    if (auto* error = std::get_if<std::string>(&rows)) return "error: " + *error;
    const auto& result = std::get<ResultRows>(rows);
    return result.empty() || result[0].empty() ? "" : result[0][0].value_or("NULL");
}

class AuditMarks : public HistoryFixture {
  protected:
    // Makes a new AuditTrail on the test folder for each call. The entries go to the same log, so
    // two calls leave two entries, as the first test counts.
    void Record(const char* details) {
        AuditTrail trail(folder.Dir(), "window");
        ASSERT_TRUE(trail.Record(AuditAction::Zero, "1", details));
    }
    // std::get throws if reading the log's newest hash failed, and that ends the test with an
    // error.
    std::string NewestHash() const {
        return std::get<std::string>(AuditLog(folder.File(AuditLog::FileName)).NewestHash());
    }
    // Unwraps the store's newest mark. A FileError fails the test and gives nullopt, and a store
    // with no mark also gives nullopt.
    static std::optional<AuditMark> Mark(HistoryStore& store) {
        auto mark = store.NewestAuditMark();
        if (auto* error = std::get_if<FileError>(&mark)) {
            ADD_FAILURE() << error->Describe();
            return std::nullopt;
        }
        return std::get<std::optional<AuditMark>>(mark);
    }
};

TEST_F(AuditMarks, EachArchiveRecordsTheLogsNewestEntryWhenItIsNew) {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    // No log yet: nothing to record, and the closing goes through.
    ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(
        store->ArchiveClosing(Totals("2026-12-11 20:00", {1}))));
    // Archiving when there is no log leaves no mark at all.
    EXPECT_FALSE(Mark(*store));

    Record("Total Sales, closing 1");
    Record("Total Sales, closing 2");
    ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(
        store->ArchiveClosing(Totals("2026-12-12 20:00", {1}))));
    auto mark = Mark(*store);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->Hash, NewestHash());
    // Entries counts the log's entries at the time the mark was made, two here.
    EXPECT_EQ(mark->Entries, 2);
    // 25 characters means a stamp with seconds and a UTC offset, as in the example.
    EXPECT_EQ(mark->EntryTime.size(), 25u) << mark->EntryTime; // 2026-12-13T10:15:02+01:00
    EXPECT_EQ(mark->Recorded.size(), 25u) << mark->Recorded;
    // The same newest entry is recorded once.
    ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(
        store->ArchiveClosing(Totals("2026-12-13 20:00", {1}))));
    // A third closing, with the log unchanged, adds no new mark row.
    EXPECT_EQ(One(*store, "SELECT count(*) FROM audit_mark"), "1");
    // A report read, not zeroed, records a newer one.
    Record("Department report read");
    // Archiving a plain report answers with an int64_t rather than closing numbers. It still
    // records the newer entry, which raises the mark rows to two.
    ASSERT_TRUE(
        std::holds_alternative<int64_t>(store->ArchiveReport(Totals("2026-12-13 21:00", {1}))));
    mark = Mark(*store);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->Entries, 3);
    EXPECT_EQ(mark->Hash, NewestHash());
    EXPECT_EQ(One(*store, "SELECT count(*) FROM audit_mark"), "2");
}

TEST_F(AuditMarks, ALogThatCannotBeReadStopsNoClosing) {
    Record("Total Sales, closing 1");
    // Appends a line that is not an entry, so the log can no longer be read.
    folder.Write(AuditLog::FileName, folder.Read(AuditLog::FileName) + "not an entry\n");
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ASSERT_TRUE(std::holds_alternative<std::vector<ClosingNumber>>(
        store->ArchiveClosing(Totals("2026-12-12 20:00", {1}))));
    // The closing still went through, but no mark was kept.
    EXPECT_FALSE(Mark(*store));
}

// Runs statements on the file through sqlite itself, bypassing HistoryStore, so the file can be
// built as an older program left it. A failing statement is reported with its message and its
// text.
void RawSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db) << "\n"
        << sql;
    sqlite3_close(db);
}

// A file as the first version of the program made it: its tables, which
// that version's statements make and no later version changes, and one
// closing of register 1 on 2026-12-11.
void VersionOneFile(const std::string& path) {
    // Everything runs in one transaction in WAL mode: the schema of migration 0, a station table,
    // one totals report with register 1's closing 1 at 1500 net, and then the application id and
    // user_version 1.
    std::string sql = "PRAGMA journal_mode=WAL; BEGIN;";
    for (const std::string& statement : HistorySchema::SqliteMigration(0))
        sql += statement + ";";
    sql += "CREATE TABLE station (name TEXT NOT NULL);"
           "INSERT INTO station (name) VALUES ('old-shop');"
           "INSERT INTO report (kind, stamp, day, week, month, year, weekday, text) VALUES "
           "('totals', '2026-12-11T20:00:00+01:00', '2026-12-11', '2026-W50', '2026-12', "
           "'2026', 5, 'old report');"
           "INSERT INTO report_ecr (report, ecr, name, decimals) VALUES (1, 1, 'ECR1', 2);"
           "INSERT INTO closing (report, ecr, closing) VALUES (1, 1, 1);"
           "INSERT INTO totals VALUES (1, 1, 1, 1500, 1500, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
           "0);"
           "PRAGMA application_id=" +
           std::to_string(HistorySchema::ApplicationId) +
           ";"
           "PRAGMA user_version=1; COMMIT;";
    RawSql(path, sql);
}

TEST_F(AuditMarks, AVersionOneFileIsBroughtUpToDateByTheStation) {
    VersionOneFile(Path());
    // Reading does not change a file: it asks for the station first.
    auto read = HistoryStore::Open(Path(), HistoryStore::Mode::Read);
    // Opening for reading refuses a file of an older version, says so in its message, and leaves
    // the file as it was.
    ASSERT_TRUE(std::holds_alternative<FileError>(read));
    EXPECT_NE(std::get<FileError>(read).Message.find("older version"), std::string::npos);

    // This log entry is made before the station opens, so the closing after the upgrade has
    // something to mark.
    Record("Total Sales, closing 2");
    {
        auto store = OpenStore();
        ASSERT_TRUE(store);
        // Opening for writing brings user_version up to the current one and keeps the station name
        // the file already held, not the fixture's "shop-1".
        EXPECT_EQ(One(*store, "PRAGMA user_version"), std::to_string(HistorySchema::Version));
        EXPECT_EQ(store->StationName(), "old-shop");
        // What it held is there, and register 1's closings go on from it.
        auto text = store->ClosingText(1, 1);
        EXPECT_EQ(std::get<std::optional<std::string>>(text), "old report");
        // Register 1's next closing is number 2, following the one the old file held.
        EXPECT_EQ(std::get<std::vector<ClosingNumber>>(
                      store->ArchiveClosing(Totals("2026-12-12 20:00", {1}))),
                  (std::vector<ClosingNumber>{{1, 2}}));
        ASSERT_TRUE(Mark(*store));
        EXPECT_EQ(Mark(*store)->Hash, NewestHash());
    }
    // Now read as any other.
    auto again = HistoryStore::Open(Path(), HistoryStore::Mode::Read);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(again));
    auto answer = RunHistoryQuery(*std::get<std::unique_ptr<HistoryStore>>(again),
                                  Question(HistoryKind::Totals, "2026-12-11", "2026-12-12"));
    ASSERT_TRUE(std::holds_alternative<HistoryTable>(answer));
    // Register 1's net over both days is 1500 from the old file plus 1000 from Totals, shown as
    // 25.00.
    EXPECT_EQ(std::get<HistoryTable>(answer).Rows.at(0).at(4), "25.00"); // 15.00 + 10.00
}

} // namespace
