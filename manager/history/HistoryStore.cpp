/*
 * Opens a station's SQLite history file and keeps it usable for the station and for readers. Open
 * checks the file's header and application id, migrates an older version up to
 * HistorySchema::Version in one transaction (write mode only), then reads the station's name,
 * identity and incarnation bases into the store. In write mode KeepIdentity then records where the
 * file lives and starts a new incarnation when the file is new or has changed place; Open then
 * brings the sums up to date and folds the write-ahead log in. The rest reads rows for queries and
 * uploads, or records closing floors and day ranges, all through the one connection `db_`.
 */
#include "history/HistoryStore.h"

#include "common/StationIdentity.h"
#include "history/HistorySchema.h"
#include "history/HistoryText.h"
#include "history/PeriodKeys.h"
#include "history/SqliteStatement.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sqlite3.h>
#include <sys/stat.h>

namespace {

// Its 15 characters plus the terminating zero make the 16 bytes a SQLite file starts with, so the
// comparison below also checks that zero.
constexpr char SqliteHeader[] = "SQLite format 3";

// What a file holds before SQLite is let at it: nothing (a new archive),
// SQLite's header, or something else, which is not ours to touch.
bool LooksLikeSqlite(const std::string& path, bool& empty) {
    struct stat info {};
    // A file that is missing, cannot be stat'ed or has no bytes counts as empty and is let
    // through, so SQLite may create the archive there.
    empty = ::stat(path.c_str(), &info) != 0 || info.st_size == 0;
    if (empty) return true;
    char header[16] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(header, sizeof header);
    // A non-empty file shorter than 16 bytes fails the byte count and is refused like any foreign
    // file.
    return in.gcount() == sizeof header && std::memcmp(header, SqliteHeader, sizeof header) == 0;
}

// Where the file is: its inode, which a copy, a restore or a move to another
// disk changes and the station's own writing never does.
std::string PlaceOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    // Empty text when stat fails; otherwise the inode number as decimal text, which is what the
    // `place` column of `station` holds.
    return std::to_string(static_cast<unsigned long long>(info.st_ino));
}

// history_utf8(table, text): the migration's conversion of a file's 8-bit
// text. The bookings' names (and their sums') are in the code page of the
// article table of the file's newest journal, the rest in the station's.
void HistoryUtf8(sqlite3_context* context, int, sqlite3_value** values) {
    // Only text is converted: NULLs, integers and blobs come back as they went in.
    if (sqlite3_value_type(values[1]) != SQLITE_TEXT) {
        sqlite3_result_value(context, values[1]);
        return;
    }
    const std::string table(reinterpret_cast<const char*>(sqlite3_value_text(values[0])));
    const std::string_view text(reinterpret_cast<const char*>(sqlite3_value_text(values[1])),
                                static_cast<std::size_t>(sqlite3_value_bytes(values[1])));
    // The user data is the store's `tableCodePage_`, passed when Prepare registers the function,
    // so it lives as long as the connection that calls it.
    const auto* tableCodePage = static_cast<const std::string*>(sqlite3_user_data(context));
    // `article_month` is named here along with the two tables of bookings, so its names get the
    // article table's code page too.
    const bool fromTable = table == "booking" || table == "article_day" || table == "article_month";
    const std::string utf8 =
        fromTable ? Utf8FromCodePage(text, *tableCodePage) : Utf8FromStation(text);
    // SQLITE_TRANSIENT makes SQLite copy the text, since `utf8` is gone when this function
    // returns.
    sqlite3_result_text(context, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}

// history_time(stamp), history_zone(stamp), history_stamp_text(stamp): a
// booking's time stamp split as the station keeps it (see SplitStamp).
template <int Part> void StampPart(sqlite3_context* context, int, sqlite3_value** values) {
    // Part selects the piece: 0 the time, 1 the zone, 2 the text; anything not text yields NULL.
    if (sqlite3_value_type(values[0]) != SQLITE_TEXT) {
        sqlite3_result_null(context);
        return;
    }
    const StampParts parts =
        SplitStamp(std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(values[0])),
                                    static_cast<std::size_t>(sqlite3_value_bytes(values[0]))));
    // A part the stamp lacks gives NULL rather than zero or empty text.
    if (Part == 0 && parts.Time)
        sqlite3_result_int64(context, *parts.Time);
    else if (Part == 1 && parts.Zone)
        sqlite3_result_int64(context, *parts.Zone);
    else if (Part == 2 && parts.Text)
        sqlite3_result_text(context, parts.Text->data(), static_cast<int>(parts.Text->size()),
                            SQLITE_TRANSIENT);
    else
        sqlite3_result_null(context);
}

// history_code_number(code): see CodeNumber.
void CodeNumberOf(sqlite3_context* context, int, sqlite3_value** values) {
    // Only text is parsed: an integer value gives NULL here, as does a code CodeNumber does not
    // take.
    const auto number = sqlite3_value_type(values[0]) == SQLITE_TEXT
                            ? CodeNumber(std::string_view(
                                  reinterpret_cast<const char*>(sqlite3_value_text(values[0])),
                                  static_cast<std::size_t>(sqlite3_value_bytes(values[0]))))
                            : std::nullopt;
    if (number)
        sqlite3_result_int64(context, *number);
    else
        sqlite3_result_null(context);
}

// Local time to the second, the form written into `incarnation.started`.
std::string NowStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

// The statement cache is built on the same connection the store owns.
HistoryStore::HistoryStore(std::string path, sqlite3* db)
    : path_(std::move(path)), db_(db), statements_(std::make_unique<SqliteStatementCache>(db)) {}

// The cache goes first so its prepared statements are finalized before the connection is closed;
// with statements still open, sqlite3_close_v2 only defers the close.
HistoryStore::~HistoryStore() {
    statements_.reset();
    sqlite3_close_v2(db_);
}

// Corrupt or non-database codes turn into a message starting "damaged (", which IsDamage
// recognizes; `what` is dropped in that case. Any other code gives `what` followed by SQLite's
// message.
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

// The ROLLBACK's own result is ignored, and the given error is passed on, so callers can write
// `return Rollback(...)` in one step.
std::optional<FileError> HistoryStore::Rollback(FileError error) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return error;
}

void HistoryStore::SetLockWait(int milliseconds) {
    sqlite3_busy_timeout(db_, milliseconds);
}

void HistoryStore::SetCacheKb(int kilobytes) {
    // Advice only: a cache left at its size is no fault.
    (void)Exec("PRAGMA cache_size=-" + std::to_string(kilobytes));
}

std::variant<std::unique_ptr<HistoryStore>, FileError>
HistoryStore::Open(const std::string& path, Mode mode, const std::string& station) {
    bool empty = false;
    // Checked before sqlite3_open_v2, which in write mode could otherwise create or write a file
    // that is not ours.
    if (!LooksLikeSqlite(path, empty))
        return FileError{path, 0, "not a history file of this program"};
    // A file that does not exist gives a reader the same error Prepare gives for a fresh file,
    // without creating it. An existing empty file falls through, and Prepare finds it fresh.
    if (empty && mode == Mode::Read) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0)
            return FileError{path, 0, "no history has been kept yet", true};
    }
    sqlite3* db = nullptr;
    // NOMUTEX leaves the connection unserialized by SQLite, so one store must not be used from two
    // threads at once.
    const int flags =
        (mode == Mode::Write ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY) |
        SQLITE_OPEN_NOMUTEX;
    const int opened = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    // The store is made before the result is checked because sqlite3_open_v2 can hand back a
    // connection even when it fails; the store's destructor closes it, and Error reads its
    // message.
    std::unique_ptr<HistoryStore> store(new HistoryStore(path, db));
    if (opened != SQLITE_OK) return store->Error("the history file would not open");
    // Primary codes only, so Error's comparison with SQLITE_CORRUPT and SQLITE_NOTADB matches
    // damage reported under an extended code.
    sqlite3_extended_result_codes(db, 0);
    // A locked file is waited for up to 5 seconds before a statement fails; SetLockWait changes
    // this.
    sqlite3_busy_timeout(db, 5000);
    if (auto error = store->Prepare(mode, station)) return *error;
    if (mode == Mode::Write) {
        // The sums are the archive's own index: one that cannot be brought
        // up to date now (the file locked) is next time, and the questions
        // read around it. One that finds the file damaged refuses it.
        if (auto error = store->UpdateSums(); error && IsDamage(*error)) return *error;
        // Needed here because automatic checkpoints are turned off in Prepare; a passive
        // checkpoint skips whatever a reader still holds.
        store->Checkpoint();
    }
    return store;
}

bool HistoryStore::IsDamage(const FileError& error) {
    // A prefix test: rfind starting at position 0 only matches at the start.
    return error.Message.rfind("damaged (", 0) == 0;
}

std::variant<std::unique_ptr<HistoryStore>, FileError>
HistoryStore::OpenForStation(const std::string& path, const std::string& station,
                             std::string& notice) {
    // `notice` stays empty unless a damaged file is moved aside.
    notice.clear();
    auto opened = Open(path, Mode::Write, station);
    const auto* error = std::get_if<FileError>(&opened);
    // Success and every error other than damage are returned as they are.
    if (!error || !IsDamage(*error)) return opened;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char stamp[32];
    // The stamp makes the name unique per second, so an earlier file set aside is not overwritten
    // by a later one.
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string aside = path + ".damaged-" + stamp;
    std::error_code failed;
    std::filesystem::rename(path, aside, failed);
    // If the damaged file cannot be moved, its error is returned and no new file is made over it.
    if (failed) return opened;
    // Its write-ahead log goes with it: it belongs to that file only.
    for (const char* part : {"-wal", "-shm"}) {
        std::error_code ignored;
        if (std::filesystem::exists(path + part, ignored))
            std::filesystem::rename(path + part, aside + part, ignored);
    }
    // `error` still points into `opened`, which is untouched until the second Open below.
    notice = error->Describe() + ": moved aside to " + aside + "; a new history is begun";
    // The path is now empty, so this Open makes a fresh file with a new incarnation.
    return Open(path, Mode::Write, station);
}

std::optional<FileError> HistoryStore::Prepare(Mode mode, const std::string& station) {
    int64_t applicationId = 0, version = 0, tables = 0;
    {
        // One statement gives the application id, the schema version and the number of schema
        // objects.
        SqliteStatement read(db_, "SELECT (SELECT application_id FROM pragma_application_id),"
                                  " (SELECT user_version FROM pragma_user_version),"
                                  " (SELECT count(*) FROM sqlite_master)");
        if (!read.Prepared() || read.Step() != SQLITE_ROW)
            return Error("the history file could not be read");
        applicationId = read.Integer(0);
        version = read.Integer(1);
        tables = read.Integer(2);
    }
    // Fresh means no id and no tables. A file with tables but no id, or with another id, is
    // refused.
    const bool fresh = applicationId == 0 && tables == 0;
    if (!fresh && applicationId != HistorySchema::ApplicationId)
        return FileError{path_, 0, "not a history file of this program"};
    // A newer version is refused in both modes, before anything is written.
    if (version > HistorySchema::Version)
        return FileError{path_, 0,
                         "written by a newer version of the program (history version " +
                             std::to_string(version) + "; this one reads up to version " +
                             std::to_string(HistorySchema::Version) + ")"};
    // A reader never creates or migrates: it needs a file already at the current version.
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
        // The write-ahead log and its index stay when the station closes the
        // file: a reader that may not write the folder (a sync run as
        // another user) can open a WAL file only where they are.
        int persist = 1;
        // The result is not checked; a file whose log does not persist still opens.
        sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
        // Migration happens only in write mode. A fresh file has version 0 and goes through every
        // step, which creates the tables.
        if (version < HistorySchema::Version) {
            // The code page of the newest journal's article table, for the
            // text migrated from before UTF-8.
            tableCodePage_ = "windows-1252";
            if (version >= 1) {
                SqliteStatement journal(db_, "SELECT path FROM journal ORDER BY seq DESC LIMIT 1");
                if (journal.Prepared() && journal.Step() == SQLITE_ROW) {
                    std::string table = journal.Text(0);
                    // Strips the ".journal" suffix to name the article table: "/data/art.journal"
                    // becomes "/data/art". A name of 8 characters or fewer is kept as it is.
                    if (table.size() > 8 && table.compare(table.size() - 8, 8, ".journal") == 0)
                        table.resize(table.size() - 8);
                    tableCodePage_ = CodePageOfTable(table);
                }
            }
            // These functions are registered only when a migration runs, for the migration
            // statements' SQL to call.
            sqlite3_create_function(db_, "history_utf8", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                    &tableCodePage_, HistoryUtf8, nullptr, nullptr);
            sqlite3_create_function(db_, "history_time", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                    nullptr, StampPart<0>, nullptr, nullptr);
            sqlite3_create_function(db_, "history_zone", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                    nullptr, StampPart<1>, nullptr, nullptr);
            sqlite3_create_function(db_, "history_code_number", 1,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, CodeNumberOf,
                                    nullptr, nullptr);
            sqlite3_create_function(db_, "history_stamp_text", 1,
                                    SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, StampPart<2>,
                                    nullptr, nullptr);
            // IMMEDIATE takes the write lock at once. Every step below commits together or is
            // rolled back, leaving the file at its old version.
            if (auto error = Exec("BEGIN IMMEDIATE")) return error;
            // From version 1, this runs SqliteMigration(1), (2) and (3), reaching 4.
            for (int from = static_cast<int>(version); from < HistorySchema::Version; ++from)
                for (const std::string& statement : HistorySchema::SqliteMigration(from))
                    if (auto error = Exec(statement)) return Rollback(*error);
            // The station's own rows, never sent: its label, identity and
            // where the file was last opened to write; and the closing
            // numbers given elsewhere before a restore.
            // And how far each journal was imported (an import goes on after
            // the line it reached).
            std::vector<std::string> own;
            // Any file before version 3, including a fresh one at 0, gets the floors that
            // RaiseClosingNumbers keeps.
            if (version < 3)
                own.push_back("CREATE TABLE closing_floor (ecr INTEGER PRIMARY KEY, closing "
                              "INTEGER NOT NULL)");
            if (version < 4) {
                own.push_back("CREATE TABLE journal_read (journal INTEGER PRIMARY KEY, pos INTEGER "
                              "NOT NULL)");
                // Seeded with the furthest line booked from each journal, so an import of a
                // migrated file goes on after it rather than starting over.
                own.push_back("INSERT INTO journal_read (journal, pos) SELECT journal, "
                              "max(journal_pos) FROM booking GROUP BY journal");
                // The seqs of each day's rows of the tables read by day,
                // first and last: a day's rows are read by that range,
                // without an index of every row (see NoteDays).
                own.push_back("CREATE TABLE day_seq (tbl TEXT NOT NULL, day TEXT NOT NULL, first "
                              "INTEGER NOT NULL, last INTEGER NOT NULL, PRIMARY KEY (tbl, day)) "
                              "WITHOUT ROWID");
                // A report's PLU rows, which follow each other, likewise.
                own.push_back("CREATE TABLE plu_range (report INTEGER PRIMARY KEY, first INTEGER "
                              "NOT NULL, last INTEGER NOT NULL)");
                // Each existing report's PLU rows give their first and last seq.
                own.push_back("INSERT INTO plu_range (report, first, last) SELECT report, "
                              "min(seq), max(seq) FROM plu GROUP BY report");
                // day_seq is filled from the rows the file already has, for each of the three
                // tables read by day.
                for (const char* table : {"booking", "article_day", "plu_day"})
                    own.push_back(std::string("INSERT INTO day_seq (tbl, day, first, last) SELECT "
                                              "'") +
                                  table + "', day, min(seq), max(seq) FROM " + table +
                                  " GROUP BY day");
            }
            if (fresh) {
                // `place` starts as NULL; KeepIdentity finds no incarnation for a fresh file and
                // starts one, which fills it in.
                own.push_back("CREATE TABLE station (name TEXT NOT NULL, id TEXT NOT NULL, place "
                              "TEXT)");
            } else if (version < 3) {
                // A history of before identities keeps its name as its
                // identity: the chain's server knows its rows by it.
                own.push_back("ALTER TABLE station ADD COLUMN id TEXT");
                own.push_back("ALTER TABLE station ADD COLUMN place TEXT");
                own.push_back("UPDATE station SET id = name");
                // One incarnation at base 0 stands for every row the file held before
                // incarnations.
                own.push_back(
                    "INSERT INTO incarnation (name, started, reason, base) SELECT name, '" +
                    NowStamp() + "', 'kept from before incarnations', 0 FROM station");
            }
            for (const std::string& statement : own)
                if (auto error = Exec(statement)) return Rollback(*error);
            if (fresh) {
                // The identity comes from the data folder's file, so a history begun anew keeps
                // the station's identity. Without one, a new identity is made.
                std::string id = StationIdentity::Read(std::filesystem::path(path_).parent_path() /
                                                       StationIdFile);
                if (id.empty()) id = StationIdentity::New();
                SqliteStatement name(db_, "INSERT INTO station (name, id) VALUES ($1, $2)");
                name.Bind(1, station);
                name.Bind(2, id);
                if (name.Step() != SQLITE_DONE)
                    return Rollback(Error("the history could not be written"));
                // The application id is written only for a fresh file, inside the same transaction
                // as its tables.
                if (auto error = Exec("PRAGMA application_id=" +
                                      std::to_string(HistorySchema::ApplicationId)))
                    return Rollback(*error);
            }
            // The version is raised last, so a rolled-back migration leaves the old version in
            // place.
            if (auto error = Exec("PRAGMA user_version=" + std::to_string(HistorySchema::Version)))
                return Rollback(*error);
            if (auto error = Exec("COMMIT")) return Rollback(*error);
        }
    }
    {
        // Both modes read the first row of `station`; a table with no row is an error.
        SqliteStatement name(db_, "SELECT name, id FROM station");
        if (!name.Prepared() || name.Step() != SQLITE_ROW)
            return Error("the history file could not be read");
        station_ = name.Text(0);
        stationId_ = name.Text(1);
    }
    {
        // Bases in seq order, oldest incarnation first.
        SqliteStatement bases(db_, "SELECT base FROM incarnation ORDER BY seq");
        if (!bases.Prepared()) return Error("the history file could not be read");
        int step = 0;
        while ((step = bases.Step()) == SQLITE_ROW)
            bases_.push_back(bases.Integer(0));
        if (step != SQLITE_DONE) return Error("the history file could not be read");
    }
    // A reader stops here and writes nothing.
    if (mode == Mode::Write) return KeepIdentity();
    return std::nullopt;
}

// Three cases. No incarnation yet: one is started. A place never recorded (a file migrated from
// before places): the inode is recorded and the numbering goes on. A recorded place other than the
// file's inode: a new incarnation is started. A place equal to the inode changes nothing.
std::optional<FileError> HistoryStore::KeepIdentity() {
    std::string place;
    {
        SqliteStatement read(db_, "SELECT coalesce(place, '') FROM station");
        if (!read.Prepared() || read.Step() != SQLITE_ROW)
            return Error("the history file could not be read");
        place = read.Text(0);
    }
    const std::string here = PlaceOf(path_);
    if (bases_.empty()) {
        if (auto error = StartIncarnation("a new history file")) return error;
    } else if (place.empty()) {
        SqliteStatement note(db_, "UPDATE station SET place = $1");
        note.Bind(1, here);
        if (note.Step() != SQLITE_DONE) return Error("the history could not be written");
    } else if (place != here) {
        if (auto error = StartIncarnation("copied, restored or moved", true)) return error;
    }
    // Closings due that the station left without number or withdrawal.
    if (auto error = Exec("BEGIN IMMEDIATE")) return error;
    if (auto error = NumberLeftOver(nullptr)) {
        lateClosings_.clear();
        return Rollback(*error);
    }
    if (auto error = Exec("COMMIT")) {
        lateClosings_.clear();
        return Rollback(*error);
    }
    // The data folder keeps the identity for a history made anew in it.
    const auto idFile = std::filesystem::path(path_).parent_path() / StationIdFile;
    // The identity file is rewritten only when it differs, so opening a file normally leaves the
    // folder untouched.
    if (StationIdentity::Read(idFile) != stationId_) StationIdentity::Write(idFile, stationId_);
    return std::nullopt;
}

std::optional<FileError> HistoryStore::StartIncarnation(const std::string& reason,
                                                        bool unlessPlaced) {
    // Holding the write lock from here on, the check of the place and the new base cannot be
    // interleaved with another program doing the same.
    if (auto error = Exec("BEGIN IMMEDIATE")) return error;
    // Two programs that open a copied file at once start one incarnation:
    // the second finds the file placed by the first.
    if (unlessPlaced) {
        SqliteStatement read(db_, "SELECT coalesce(place, '') FROM station");
        const bool placed =
            read.Prepared() && read.Step() == SQLITE_ROW && read.Text(0) == PlaceOf(path_);
        if (placed) {
            bases_.clear();
            SqliteStatement bases(db_, "SELECT base FROM incarnation ORDER BY seq");
            while (bases.Step() == SQLITE_ROW)
                bases_.push_back(bases.Integer(0));
            if (auto error = Exec("COMMIT")) return Rollback(*error);
            return std::nullopt;
        }
    }
    std::vector<std::string> tables;
    // Both the shared tables and the sum tables move to the new base together.
    for (const auto* known : {&HistorySchema::Tables(), &HistorySchema::StationSumTables()})
        for (const auto& table : *known)
            tables.push_back(table.Name);
    // Above every row the file holds, at a random distance, so that two
    // copies of one file that each start anew most likely part ways.
    int64_t largest = 0;
    for (const std::string& table : tables) {
        SqliteStatement max(db_, "SELECT coalesce(max(seq), 0) FROM " + table);
        if (!max.Prepared() || max.Step() != SQLITE_ROW)
            return Rollback(Error("the history could not be read"));
        largest = std::max(largest, max.Integer(0));
    }
    std::random_device random;
    // A step of 1 to 2^20 incarnation spans. With largest = 3·2^36 + 500 and step 7, the base is
    // (3 + 7)·2^36 = 10·2^36.
    const int64_t step = 1 + static_cast<int64_t>(random() % (1u << 20));
    const int64_t base = ((largest >> HistorySchema::IncarnationBits) + step)
                         << HistorySchema::IncarnationBits;
    // A table without rows may have no sqlite_sequence entry, hence delete and insert rather than
    // update. AUTOINCREMENT then numbers that table's next row base + 1.
    for (const std::string& table : tables) {
        SqliteStatement clear(db_, "DELETE FROM sqlite_sequence WHERE name = $1");
        clear.Bind(1, table);
        SqliteStatement set(db_, "INSERT INTO sqlite_sequence (name, seq) VALUES ($1, $2)");
        set.Bind(1, table);
        set.Bind(2, base);
        if (clear.Step() != SQLITE_DONE || set.Step() != SQLITE_DONE)
            return Rollback(Error("the history could not be written"));
    }
    SqliteStatement add(db_, "INSERT INTO incarnation (name, started, reason, base) VALUES ($1, "
                             "$2, $3, $4)");
    add.Bind(1, station_);
    add.Bind(2, NowStamp());
    add.Bind(3, reason);
    add.Bind(4, base);
    // The place is written in the same transaction, so a second opener of the copy finds it
    // placed.
    SqliteStatement place(db_, "UPDATE station SET place = $1");
    place.Bind(1, PlaceOf(path_));
    if (add.Step() != SQLITE_DONE || place.Step() != SQLITE_DONE)
        return Rollback(Error("the history could not be written"));
    if (auto error = Exec("COMMIT")) return Rollback(*error);
    // `bases_` grows only after the commit succeeds.
    bases_.push_back(base);
    return std::nullopt;
}

// Builds the message for a restored file at `path`; empty when the file does not exist. It is
// opened read-only, so a file of an older version yields the general wording below.
std::string HistoryStore::RestoredNote(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    auto opened = Open(path, Mode::Read);
    auto* store = std::get_if<std::unique_ptr<HistoryStore>>(&opened);
    std::string numbers;
    if (store) {
        // For {1: 41, 2: 7} the text is "register 1 from 42, register 2 from 8".
        auto highest = (*store)->HighestClosings();
        if (auto* known = std::get_if<std::map<int, int64_t>>(&highest))
            for (const auto& [ecr, closing] : *known)
                numbers += (numbers.empty() ? "" : ", ") + std::string("register ") +
                           std::to_string(ecr) + " from " + std::to_string(closing + 1);
    }
    if (numbers.empty()) numbers = "each register from where the backup ends";
    return "the restored history numbers the next closings " + numbers +
           ". Closings made after the backup was taken had these numbers already: run "
           "vemo sync to the chain's server before the first closing and the numbers go on above "
           "the server's. Otherwise they are given again, told apart by the history's new "
           "incarnation (which the station starts when it first opens the restored file) and "
           "by their time.";
}

std::variant<int64_t, FileError> HistoryStore::LargestSeq(const std::string& table, int64_t from,
                                                          int64_t to) {
    // The largest seq in [from, to), or 0 when none; from = b and to = b + IncarnationSpan give
    // the newest row of the incarnation at base b. `table` is spliced into the SQL as a name.
    SqliteStatement max(db_, "SELECT coalesce(max(seq), 0) FROM " + table +
                                 " WHERE seq >= $1 AND seq < $2");
    if (!max.Prepared()) return Error("the history could not be read");
    max.Bind(1, from);
    max.Bind(2, to);
    if (max.Step() != SQLITE_ROW) return Error("the history could not be read");
    return max.Integer(0);
}

std::variant<std::map<int, int64_t>, FileError> HistoryStore::HighestClosings() {
    // Archived closings and raised floors count alike: closing 40 and floor 45 for register 1 give
    // 45. A register with neither is absent from the map.
    SqliteStatement read(db_, "SELECT ecr, max(closing) FROM (SELECT ecr, closing FROM closing "
                              "UNION ALL SELECT ecr, closing FROM closing_floor) GROUP BY ecr");
    if (!read.Prepared()) return Error("the history could not be read");
    std::map<int, int64_t> highest;
    int step = 0;
    while ((step = read.Step()) == SQLITE_ROW)
        highest[static_cast<int>(read.Integer(0))] = read.Integer(1);
    if (step != SQLITE_DONE) return Error("the history could not be read");
    return highest;
}

std::optional<FileError> HistoryStore::RaiseClosingNumbers(const std::map<int, int64_t>& given) {
    if (auto error = Exec("BEGIN IMMEDIATE")) return error;
    // The upsert only raises a floor: a smaller number than the one kept leaves it as it is.
    SqliteStatement raise(db_, "INSERT INTO closing_floor (ecr, closing) VALUES ($1, $2) ON "
                               "CONFLICT (ecr) DO UPDATE SET closing = max(closing, "
                               "excluded.closing)");
    for (const auto& [ecr, closing] : given) {
        raise.Bind(1, int64_t{ecr});
        raise.Bind(2, closing);
        if (raise.Step() != SQLITE_DONE) return Rollback(Error("the history could not be written"));
        // Reset lets the one prepared statement be stepped again for the next register.
        raise.Reset();
    }
    // An empty map still commits, writing nothing.
    if (auto error = Exec("COMMIT")) return Rollback(*error);
    return std::nullopt;
}

std::optional<FileError> HistoryStore::BeginReading() {
    // A deferred BEGIN, so a reader takes no write lock.
    if (auto error = Exec("BEGIN")) return error;
    // The snapshot is taken at the first read, not at BEGIN.
    SqliteStatement first(db_, "SELECT count(*) FROM station");
    if (!first.Prepared() || first.Step() != SQLITE_ROW) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return Error("the history could not be read");
    }
    return std::nullopt;
}

void HistoryStore::EndReading() {
    // Nothing was written, so ROLLBACK just ends the read transaction and releases its snapshot,
    // which lets checkpoints pass it.
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void HistoryStore::Checkpoint() {
    // PASSIVE waits for neither readers nor writers; the result is ignored.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

std::variant<ResultRows, std::string> HistoryStore::Run(const std::string& sql,
                                                        const std::vector<std::string>& params) {
    SqliteStatement statement(db_, sql);
    if (!statement.Prepared()) return std::string(sqlite3_errmsg(db_));
    // Every parameter is bound as text in order, the first to $1.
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
    // A failed prepare gives SQLite's message alone; a failed step gives the described error, with
    // the path.
    if (step != SQLITE_DONE) return Error("the history could not be read").Describe();
    return rows;
}

std::optional<FileError> HistoryStore::EachRow(
    const std::string& table, int64_t afterSeq,
    const std::function<bool(const std::vector<std::optional<std::string>>&)>& row,
    int64_t beforeSeq) {
    // seq comes first, then the schema's columns in order; a table unknown to both lists yields
    // seq alone.
    std::string columns = "seq";
    for (const auto* tables : {&HistorySchema::Tables(), &HistorySchema::StationSumTables()})
        for (const auto& known : *tables)
            if (known.Name == table)
                for (const auto& column : known.Columns)
                    columns += ", " + column.Name;
    SqliteStatement statement(db_, "SELECT " + columns + " FROM " + table +
                                       " WHERE seq > $1 AND seq < $2 ORDER BY seq");
    if (!statement.Prepared()) return Error("the history could not be read");
    statement.Bind(1, afterSeq);
    statement.Bind(2, beforeSeq);
    std::vector<std::optional<std::string>> values;
    int step = 0;
    while ((step = statement.Step()) == SQLITE_ROW) {
        // One vector is reused for every row, so the callback must copy what it keeps.
        values.clear();
        for (int column = 0; column < statement.ColumnCount(); ++column)
            values.push_back(statement.IsNull(column) ? std::nullopt
                                                      : std::optional(statement.Text(column)));
        // A callback returning false stops the reading early, which is no error.
        if (!row(values)) return std::nullopt;
    }
    if (step != SQLITE_DONE) return Error("the history could not be read");
    return std::nullopt;
}

std::variant<std::optional<std::string>, FileError> HistoryStore::ClosingText(int ecr,
                                                                              int64_t closing) {
    // Only the first matching row is read.
    SqliteStatement statement(db_, "SELECT r.text FROM closing c JOIN report r ON r.seq = c.report"
                                   " WHERE c.ecr = $1 AND c.closing = $2");
    if (!statement.Prepared()) return Error("the history could not be read");
    statement.Bind(1, int64_t{ecr});
    statement.Bind(2, closing);
    const int step = statement.Step();
    if (step == SQLITE_ROW) return std::optional(statement.Text(0));
    // An empty optional means no such closing; it is not an error.
    if (step == SQLITE_DONE) return std::optional<std::string>();
    return Error("the history could not be read");
}

std::optional<FileError> HistoryStore::NoteDays(const char* table, int64_t after) {
    // Widens each day's recorded range with the rows after `after`: a day kept as 10 to 20 that
    // gains rows 25 to 30 becomes 10 to 30, and a new day is added.
    SqliteStatement note(db_, std::string("INSERT INTO day_seq (tbl, day, first, last) SELECT '") +
                                  table + "', day, min(seq), max(seq) FROM " + table +
                                  " WHERE seq > $1 GROUP BY day ON CONFLICT (tbl, day) DO UPDATE "
                                  "SET first = min(first, excluded.first), last = max(last, "
                                  "excluded.last)");
    note.Bind(1, after);
    if (note.Step() != SQLITE_DONE) return Error("the history could not be written");
    return std::nullopt;
}

std::variant<int64_t, FileError> HistoryStore::LargestSeq(const char* table) {
    // The largest seq of the whole table, or 0 when it has no rows.
    SqliteStatement max(db_, std::string("SELECT coalesce(max(seq), 0) FROM ") + table);
    if (max.Step() != SQLITE_ROW) return Error("the history could not be read");
    return max.Integer(0);
}
