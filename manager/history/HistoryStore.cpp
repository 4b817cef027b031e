#include "history/HistoryStore.h"

#include "history/HistorySchema.h"
#include "history/SqliteStatement.h"

#include <cstring>
#include <fstream>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

constexpr char SqliteHeader[] = "SQLite format 3";

// What a file holds before SQLite is let at it: nothing (a new archive),
// SQLite's header, or something else, which is not ours to touch.
bool LooksLikeSqlite(const std::string& path, bool& empty) {
    struct stat info {};
    empty = ::stat(path.c_str(), &info) != 0 || info.st_size == 0;
    if (empty) return true;
    char header[16] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(header, sizeof header);
    return in.gcount() == sizeof header && std::memcmp(header, SqliteHeader, sizeof header) == 0;
}

} // namespace

HistoryStore::HistoryStore(std::string path, sqlite3* db)
    : path_(std::move(path)), db_(db), statements_(std::make_unique<SqliteStatementCache>(db)) {}

HistoryStore::~HistoryStore() {
    statements_.reset();
    sqlite3_close_v2(db_);
}

FileError HistoryStore::Error(const std::string& what) const {
    const int code = sqlite3_errcode(db_);
    if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
        return FileError{path_, 0, "damaged (" + std::string(sqlite3_errmsg(db_)) + ")"};
    return FileError{path_, 0, what + ": " + sqlite3_errmsg(db_)};
}

std::optional<FileError> HistoryStore::Exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return Error("the history could not be written");
    return std::nullopt;
}

std::optional<FileError> HistoryStore::Rollback(FileError error) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return error;
}

void HistoryStore::SetLockWait(int milliseconds) {
    sqlite3_busy_timeout(db_, milliseconds);
}

std::variant<std::unique_ptr<HistoryStore>, FileError>
HistoryStore::Open(const std::string& path, Mode mode, const std::string& station) {
    bool empty = false;
    if (!LooksLikeSqlite(path, empty))
        return FileError{path, 0, "not a history file of this program"};
    if (empty && mode == Mode::Read) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0)
            return FileError{path, 0, "no history has been kept yet", true};
    }
    sqlite3* db = nullptr;
    const int flags =
        (mode == Mode::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
        SQLITE_OPEN_NOMUTEX;
    const int opened = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    std::unique_ptr<HistoryStore> store(new HistoryStore(path, db));
    if (opened != SQLITE_OK) return store->Error("the history file would not open");
    sqlite3_extended_result_codes(db, 0);
    sqlite3_busy_timeout(db, 5000);
    if (auto error = store->Prepare(mode, station)) return *error;
    if (mode == Mode::Write) {
        // The sums are the archive's own index: one that cannot be brought
        // up to date now is next time, and the questions read around it.
        store->UpdateSums();
        store->Checkpoint();
    }
    return store;
}

std::optional<FileError> HistoryStore::Prepare(Mode mode, const std::string& station) {
    int64_t applicationId = 0, version = 0, tables = 0;
    {
        SqliteStatement read(db_, "SELECT (SELECT application_id FROM pragma_application_id),"
                                  " (SELECT user_version FROM pragma_user_version),"
                                  " (SELECT count(*) FROM sqlite_master)");
        if (!read.Prepared() || read.Step() != SQLITE_ROW)
            return Error("the history file could not be read");
        applicationId = read.Integer(0);
        version = read.Integer(1);
        tables = read.Integer(2);
    }
    const bool fresh = applicationId == 0 && tables == 0;
    if (!fresh && applicationId != HistorySchema::ApplicationId)
        return FileError{path_, 0, "not a history file of this program"};
    if (version > HistorySchema::Version)
        return FileError{path_, 0,
                         "written by a newer version of the program (history version " +
                             std::to_string(version) + "; this one reads up to version " +
                             std::to_string(HistorySchema::Version) + ")"};
    if (mode == Mode::Read) {
        if (fresh) return FileError{path_, 0, "no history has been kept yet", true};
        if (version < HistorySchema::Version)
            return FileError{path_, 0,
                             "written by an older version of the program: open it "
                             "once with the station to bring it up to date"};
    } else {
        // WAL lets the window's queries read while the station writes; FULL
        // puts every commit on disk before it returns.
        if (auto error = Exec("PRAGMA journal_mode=WAL")) return error;
        if (auto error = Exec("PRAGMA synchronous=FULL")) return error;
        // The write-ahead log is folded into the file by the imports, not by
        // whichever commit fills it: archiving a closing does not wait for it.
        if (auto error = Exec("PRAGMA wal_autocheckpoint=0")) return error;
        if (version < HistorySchema::Version) {
            if (auto error = Exec("BEGIN IMMEDIATE")) return error;
            for (int from = static_cast<int>(version); from < HistorySchema::Version; ++from)
                for (const std::string& statement : HistorySchema::SqliteMigration(from))
                    if (auto error = Exec(statement)) return Rollback(*error);
            if (fresh) {
                if (auto error = Exec("CREATE TABLE station (name TEXT NOT NULL)"))
                    return Rollback(*error);
                SqliteStatement name(db_, "INSERT INTO station (name) VALUES ($1)");
                name.Bind(1, station);
                if (name.Step() != SQLITE_DONE)
                    return Rollback(Error("the history could not be written"));
                if (auto error = Exec("PRAGMA application_id=" +
                                      std::to_string(HistorySchema::ApplicationId)))
                    return Rollback(*error);
            }
            if (auto error = Exec("PRAGMA user_version=" + std::to_string(HistorySchema::Version)))
                return Rollback(*error);
            if (auto error = Exec("COMMIT")) return Rollback(*error);
        }
    }
    SqliteStatement name(db_, "SELECT name FROM station");
    if (!name.Prepared() || name.Step() != SQLITE_ROW)
        return Error("the history file could not be read");
    station_ = name.Text(0);
    return std::nullopt;
}

void HistoryStore::Checkpoint() {
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

std::variant<ResultRows, std::string> HistoryStore::Run(const std::string& sql,
                                                        const std::vector<std::string>& params) {
    SqliteStatement statement(db_, sql);
    if (!statement.Prepared()) return std::string(sqlite3_errmsg(db_));
    for (std::size_t i = 0; i < params.size(); ++i)
        statement.Bind(static_cast<int>(i + 1), params[i]);
    ResultRows rows;
    int step = 0;
    while ((step = statement.Step()) == SQLITE_ROW) {
        auto& row = rows.emplace_back();
        for (int column = 0; column < statement.ColumnCount(); ++column)
            row.push_back(statement.IsNull(column) ? std::nullopt
                                                   : std::optional(statement.Text(column)));
    }
    if (step != SQLITE_DONE) return Error("the history could not be read").Describe();
    return rows;
}

std::optional<FileError> HistoryStore::EachRow(
    const std::string& table, int64_t afterSeq,
    const std::function<bool(const std::vector<std::optional<std::string>>&)>& row) {
    std::string columns = "seq";
    for (const auto* tables : {&HistorySchema::Tables(), &HistorySchema::StationSumTables()})
        for (const auto& known : *tables)
            if (known.Name == table)
                for (const auto& column : known.Columns)
                    columns += ", " + column.Name;
    SqliteStatement statement(db_, "SELECT " + columns + " FROM " + table +
                                       " WHERE seq > $1 ORDER BY seq");
    if (!statement.Prepared()) return Error("the history could not be read");
    statement.Bind(1, afterSeq);
    std::vector<std::optional<std::string>> values;
    int step = 0;
    while ((step = statement.Step()) == SQLITE_ROW) {
        values.clear();
        for (int column = 0; column < statement.ColumnCount(); ++column)
            values.push_back(statement.IsNull(column) ? std::nullopt
                                                      : std::optional(statement.Text(column)));
        if (!row(values)) return std::nullopt;
    }
    if (step != SQLITE_DONE) return Error("the history could not be read");
    return std::nullopt;
}

std::variant<std::optional<std::string>, FileError> HistoryStore::ClosingText(int ecr,
                                                                              int64_t closing) {
    SqliteStatement statement(db_, "SELECT r.text FROM closing c JOIN report r ON r.seq = c.report"
                                   " WHERE c.ecr = $1 AND c.closing = $2");
    if (!statement.Prepared()) return Error("the history could not be read");
    statement.Bind(1, int64_t{ecr});
    statement.Bind(2, closing);
    const int step = statement.Step();
    if (step == SQLITE_ROW) return std::optional(statement.Text(0));
    if (step == SQLITE_DONE) return std::optional<std::string>();
    return Error("the history could not be read");
}
