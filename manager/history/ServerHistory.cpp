#include "history/ServerHistory.h"

#include "history/HistorySchema.h"
#include "history/HistoryStore.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <future>
#include <libpq-fe.h>
#include <map>
#include <set>
#include <thread>

namespace {

constexpr Oid ByteaType = 17;
// What is handed to libpq at once while a table is copied.
constexpr std::size_t CopyChunk = std::size_t{1} << 20;

// One result of libpq, cleared when it goes.
struct Result {
    explicit Result(PGresult* result) : value(result) {}
    ~Result() { PQclear(value); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    PGresult* value;
    bool Ok() const {
        const auto status = PQresultStatus(value);
        return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    }
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// PostgreSQL's text form of bytea ("\x4142") back to the bytes.
std::string FromHex(const char* text, int length) {
    std::string bytes;
    for (int i = 2; i + 1 < length; i += 2)
        bytes += static_cast<char>(HexValue(text[i]) * 16 + HexValue(text[i + 1]));
    return bytes;
}

// Text in COPY's text form: backslash, tab and line ends escaped, the rest
// appended in runs.
void AppendCopyText(std::string& line, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char* escaped = nullptr;
        switch (text[i]) {
        case '\\':
            escaped = "\\\\";
            break;
        case '\t':
            escaped = "\\t";
            break;
        case '\n':
            escaped = "\\n";
            break;
        case '\r':
            escaped = "\\r";
            break;
        default:
            continue;
        }
        line.append(text.data() + start, i - start);
        line += escaped;
        start = i + 1;
    }
    line.append(text.data() + start, text.size() - start);
}

// A value in COPY's text form; bytea as hex (whose own backslash is escaped
// once more); an integer as it is.
void AppendCopyValue(std::string& line, const std::optional<std::string_view>& value,
                     HistorySchema::ColumnType type) {
    if (!value) {
        line += "\\N";
        return;
    }
    switch (type) {
    case HistorySchema::ColumnType::Blob: {
        static constexpr char Digits[] = "0123456789abcdef";
        line += "\\\\x";
        for (const unsigned char c : *value) {
            line += Digits[c >> 4];
            line += Digits[c & 15];
        }
        return;
    }
    case HistorySchema::ColumnType::Integer:
        line += *value;
        return;
    case HistorySchema::ColumnType::Text:
        AppendCopyText(line, *value);
        return;
    }
}

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Rows of a table from seq After to Before, both left out; Rows of them, as
// the file's seqs count them.
struct SeqRange {
    int64_t After, Before, Rows;
};

// A table's rows an upload sends: the ranges of seq the server lacks.
struct UploadPart {
    const HistorySchema::Table* Table;
    bool Together; // never split by a commit
    std::vector<SeqRange> Ranges = {};
    int64_t Rows = 0;
};

// One connection's share of an upload: its parts' rows by COPY, from one
// read of the station's file, in batches that each commit, or (`batched`
// false) in one transaction that the caller commits or rolls back.
class UploadLane {
  public:
    // `stationKey`: the server's number of the station.
    UploadLane(pg_conn* connection, HistoryStore& store, const std::string& stationKey,
               int64_t batchRows, std::atomic<int64_t>& sent, const std::atomic<bool>& stop,
               const std::function<void(int64_t)>& progress)
        : connection_(connection), store_(store), batchRows_(batchRows), sent_(sent), stop_(stop),
          progress_(progress), stationKey_(stationKey) {
        AppendCopyText(stationField_, stationKey);
        stationField_ += '\t';
        buffer_.reserve(CopyChunk + (CopyChunk >> 2));
    }

    std::optional<std::string> Begin() {
        if (auto error = Exec("BEGIN")) return error;
        open_ = true;
        inBatch_ = 0;
        return std::nullopt;
    }
    std::optional<std::string> Commit() {
        if (auto error = RecordDays()) {
            Rollback();
            return error;
        }
        open_ = false;
        if (auto error = Exec("COMMIT")) return error;
        committed_ += inBatch_;
        inBatch_ = 0;
        return std::nullopt;
    }
    void Rollback() {
        if (open_) Exec("ROLLBACK");
        open_ = false;
        days_.clear();
        lastDay_ = days_.end();
    }
    // The rows of this lane the server has taken for good.
    int64_t Committed() const { return committed_; }

    // Sends the parts within the transaction open; the error that stopped it.
    std::optional<std::string> Send(const std::vector<UploadPart>& parts, bool batched) {
        for (const UploadPart& part : parts) {
            if (part.Ranges.empty()) continue;
            if (auto error = SendPart(part, batched && !part.Together)) return error;
        }
        return std::nullopt;
    }

  private:
    std::optional<std::string> SendPart(const UploadPart& part, bool batched) {
        const HistorySchema::Table& table = *part.Table;
        if (!StartCopy(table)) return sendError_;
        std::optional<FileError> readError;
        std::optional<std::string> commitError;
        // The bookings' days, for the server's record of their seqs.
        std::size_t dayAt = 0;
        for (std::size_t i = 0; table.Name == "booking" && i < table.Columns.size(); ++i)
            if (table.Columns[i].Name == "day") dayAt = i + 1;
        const auto row = [&](std::span<const HistoryStore::FieldView> values) {
            if (dayAt != 0 && values[dayAt] && values[0]) NoteDay(*values[dayAt], *values[0]);
            buffer_ += stationField_;
            buffer_ += *values[0];
            for (std::size_t i = 0; i < table.Columns.size(); ++i) {
                if (!table.Columns[i].Server.empty()) continue;
                buffer_ += '\t';
                AppendCopyValue(buffer_, values[i + 1], table.Columns[i].Type);
            }
            buffer_ += '\n';
            ++inBatch_;
            const int64_t sent = ++sent_;
            if (progress_) progress_(sent);
            if (buffer_.size() > CopyChunk) Flush();
            if (stop_ && !sendError_) sendError_ = "the upload stopped";
            if (batched && inBatch_ >= batchRows_ && !sendError_) {
                if (!EndCopy(nullptr)) return false;
                if ((commitError = Commit()) || (commitError = Begin())) return false;
                if (!StartCopy(table)) return false;
            }
            return !sendError_;
        };
        for (const SeqRange& range : part.Ranges) {
            readError = store_.EachUploadRow(table.Name, range.After, range.Before, row);
            if (readError || sendError_ || commitError) break;
        }
        // A COPY still under way is ended before the rollback; a read that
        // failed makes the server refuse it.
        if (copying_)
            EndCopy(commitError || sendError_ ? "the upload stopped"
                    : readError               ? readError->Describe().c_str()
                                              : nullptr);
        if (commitError) return commitError;
        if (readError) return readError->Describe();
        return sendError_;
    }

    std::optional<std::string> Exec(const std::string& sql) {
        Result result(PQexec(connection_, sql.c_str()));
        if (!result.Ok()) return Trimmed(PQerrorMessage(connection_));
        return std::nullopt;
    }
    // A booking of `day` and `seq` sent in this transaction.
    void NoteDay(std::string_view day, std::string_view seqText) {
        int64_t seq = 0;
        std::from_chars(seqText.data(), seqText.data() + seqText.size(), seq);
        if (lastDay_ == days_.end() || lastDay_->first != day)
            lastDay_ = days_.try_emplace(std::string(day), seq, seq).first;
        auto& [first, last] = lastDay_->second;
        first = std::min(first, seq);
        last = std::max(last, seq);
    }
    // The first and last seq of each day of the bookings sent in this
    // transaction, added to the server's record (booking_day) with them.
    std::optional<std::string> RecordDays() {
        if (days_.empty()) return std::nullopt;
        std::string sql = "INSERT INTO booking_day (station, day, first, last) VALUES ";
        bool firstRow = true;
        for (const auto& [day, range] : days_) {
            sql += firstRow ? "(" : ", (";
            firstRow = false;
            sql += stationKey_ + ", '";
            for (const char c : day)
                sql += c == '\'' ? std::string("''") : std::string(1, c);
            sql += "', " + std::to_string(range.first) + ", " + std::to_string(range.second) + ")";
        }
        sql += " ON CONFLICT (station, day) DO UPDATE SET first = least(booking_day.first, "
               "excluded.first), last = greatest(booking_day.last, excluded.last)";
        days_.clear();
        lastDay_ = days_.end();
        return Exec(sql);
    }
    void Flush() {
        if (!buffer_.empty() && !sendError_ &&
            PQputCopyData(connection_, buffer_.data(), static_cast<int>(buffer_.size())) != 1)
            sendError_ = Trimmed(PQerrorMessage(connection_));
        buffer_.clear();
    }
    bool StartCopy(const HistorySchema::Table& table) {
        std::string columns = "station, seq";
        for (const auto& column : table.Columns)
            if (column.Server.empty()) columns += ", " + column.Name;
        Result copy(
            PQexec(connection_, ("COPY " + table.Name + " (" + columns + ") FROM STDIN").c_str()));
        if (PQresultStatus(copy.value) != PGRES_COPY_IN)
            sendError_ = Trimmed(PQerrorMessage(connection_));
        copying_ = !sendError_;
        return copying_;
    }
    bool EndCopy(const char* readError) {
        Flush();
        copying_ = false;
        if (PQputCopyEnd(connection_, readError) != 1) {
            if (!sendError_) sendError_ = Trimmed(PQerrorMessage(connection_));
            return false;
        }
        Result ended(PQgetResult(connection_));
        while (PGresult* more = PQgetResult(connection_))
            PQclear(more);
        if (!ended.Ok() && !sendError_) sendError_ = Trimmed(PQerrorMessage(connection_));
        return !sendError_;
    }

    pg_conn* connection_;
    HistoryStore& store_;
    int64_t batchRows_;
    std::atomic<int64_t>& sent_;
    const std::atomic<bool>& stop_;
    const std::function<void(int64_t)>& progress_;
    std::string stationKey_, stationField_;
    std::string buffer_;
    std::map<std::string, std::pair<int64_t, int64_t>, std::less<>> days_;
    std::map<std::string, std::pair<int64_t, int64_t>, std::less<>>::iterator lastDay_ =
        days_.end();
    std::optional<std::string> sendError_;
    bool open_ = false, copying_ = false;
    int64_t inBatch_ = 0, committed_ = 0;
};

// The second connection of an upload, its read of the station's file and
// what it sends.
struct SecondLane {
    std::unique_ptr<ServerHistory> Server;
    std::unique_ptr<HistoryStore> Store;
    std::vector<UploadPart> Parts;
};

} // namespace

ServerHistory::~ServerHistory() {
    PQfinish(connection_);
}

std::string ServerHistory::LastError() const {
    return Trimmed(PQerrorMessage(connection_));
}

std::optional<std::string> ServerHistory::Exec(const std::string& sql) {
    Result result(PQexec(connection_, sql.c_str()));
    if (!result.Ok()) return LastError();
    return std::nullopt;
}

std::variant<std::unique_ptr<ServerHistory>, std::string>
ServerHistory::Connect(const std::string& url, Create create) {
    // The password never appears in a message: libpq's own texts name the
    // host and the user only.
    // A server that takes the connection and never answers, or stops in
    // the middle, must not hold a sync (run from cron) for ever: time-outs
    // for the connection, each statement (a year's upload takes a minute
    // or two) and unacknowledged data, and keepalives. The URL's own
    // settings, after these, override them. The questions of a chain are
    // one statement of a part per station and kind: compiling it (JIT) takes
    // far longer than running it.
    const char* const keys[] = {"connect_timeout",
                                "keepalives",
                                "keepalives_idle",
                                "keepalives_interval",
                                "keepalives_count",
                                "tcp_user_timeout",
                                "options",
                                "dbname",
                                nullptr};
    const char* const values[] = {
        "15",        "1",    "30", "10", "3", "120000", "-c statement_timeout=900000 -c jit=off",
        url.c_str(), nullptr};
    std::unique_ptr<ServerHistory> server(
        new ServerHistory(PQconnectdbParams(keys, values, /*expand_dbname=*/1)));
    if (PQstatus(server->connection_) != CONNECTION_OK)
        return "the server did not take the connection: " + server->LastError();
    server->url_ = url;
    // The history's text is UTF-8; the server converts it to its own
    // encoding and back.
    if (PQsetClientEncoding(server->connection_, "UTF8") != 0)
        return "the server does not take UTF-8 text: " + server->LastError();
    if (auto error = server->Check(create)) return *error;
    return server;
}

std::optional<std::string> ServerHistory::Check(Create create) {
    // One station at a time makes the tables; the others wait for it.
    if (auto error = Exec("BEGIN")) return error;
    if (create == Create::IfEmpty)
        if (auto error = Exec("SELECT pg_advisory_xact_lock(5645474)")) return error;
    Result version(PQexec(connection_, "SELECT value FROM history_meta WHERE name = 'version'"));
    if (!version.Ok()) {
        const std::string missing = LastError();
        Exec("ROLLBACK");
        if (create == Create::No)
            return "the server holds no history of this program (" + missing + ")";
        if (auto error = Exec("BEGIN")) return error;
        if (auto error = Exec("SELECT pg_advisory_xact_lock(5645474)")) return error;
        Result again(
            PQexec(connection_, "SELECT 1 FROM pg_tables WHERE tablename = 'history_meta'"));
        if (again.Ok() && PQntuples(again.value) == 0) {
            std::vector<std::string> statements = {
                "CREATE TABLE history_meta (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
                "INSERT INTO history_meta VALUES ('version', '" +
                    std::to_string(HistorySchema::ServerVersion) + "')"};
            for (int from = 0; from < HistorySchema::ServerVersion; ++from)
                for (auto& statement : HistorySchema::PostgresMigration(from))
                    statements.push_back(statement);
            for (const auto& statement : statements)
                if (auto error = Exec(statement)) {
                    Exec("ROLLBACK");
                    return "the server's history could not be made: " + *error;
                }
        }
        if (auto error = Exec("COMMIT")) return error;
        return Check(Create::No);
    }
    const std::string found =
        PQntuples(version.value) == 1 ? PQgetvalue(version.value, 0, 0) : std::string("?");
    Exec("COMMIT");
    int older = 0;
    for (int earlier = 1; earlier < HistorySchema::ServerVersion; ++earlier)
        if (found == std::to_string(earlier)) older = earlier;
    // A server of an earlier version is brought up to date by the first
    // station that syncs to it, as the station's own file is; the readers
    // wait for that.
    if (older != 0 && create == Create::IfEmpty) return MigrateFrom(older);
    if (older != 0)
        return "the server's history is version " + found + ", this program's is version " +
               std::to_string(HistorySchema::ServerVersion) +
               ": a sync from a station of this version brings the server up to date";
    if (found != std::to_string(HistorySchema::ServerVersion))
        return "the server's history is version " + found + ", this program's is version " +
               std::to_string(HistorySchema::ServerVersion) +
               ": a station and a server must run the same version";
    return std::nullopt;
}

std::optional<std::string> ServerHistory::MigrateFrom(int version) {
    if (auto error = Exec("BEGIN")) return error;
    // Bringing a chain's years up to date rewrites every row once: it is
    // not held to the time a statement of a sync may take, or it would
    // fail, and be tried again, at every sync.
    if (auto error = Exec("SET LOCAL statement_timeout = 0")) return error;
    if (auto error = Exec("SELECT pg_advisory_xact_lock(5645474)")) return error;
    // Another station may have done it while this one waited for the lock.
    Result again(PQexec(connection_, "SELECT value FROM history_meta WHERE name = 'version'"));
    if (!again.Ok() || PQntuples(again.value) != 1) {
        const std::string error = LastError();
        Exec("ROLLBACK");
        return "the server's history could not be read: " + error;
    }
    if (std::string(PQgetvalue(again.value, 0, 0)) == std::to_string(version)) {
        std::vector<std::string> statements;
        for (int from = version; from < HistorySchema::ServerVersion; ++from)
            for (auto& statement : HistorySchema::PostgresMigration(from))
                statements.push_back(statement);
        statements.push_back("UPDATE history_meta SET value = '" +
                             std::to_string(HistorySchema::ServerVersion) +
                             "' WHERE name = 'version'");
        for (const auto& statement : statements)
            if (auto error = Exec(statement)) {
                Exec("ROLLBACK");
                return "the server's history could not be brought up to date: " + *error;
            }
    }
    if (auto error = Exec("COMMIT")) return error;
    return Check(Create::No);
}

std::variant<ResultRows, std::string> ServerHistory::Run(const std::string& sql,
                                                         const std::vector<std::string>& params) {
    std::vector<const char*> values;
    for (const auto& param : params)
        values.push_back(param.c_str());
    Result result(PQexecParams(connection_, sql.c_str(), static_cast<int>(values.size()), nullptr,
                               values.data(), nullptr, nullptr, 0));
    if (!result.Ok()) return LastError();
    ResultRows rows;
    const int columns = PQnfields(result.value);
    for (int r = 0; r < PQntuples(result.value); ++r) {
        auto& row = rows.emplace_back();
        for (int c = 0; c < columns; ++c) {
            if (PQgetisnull(result.value, r, c)) {
                row.emplace_back();
                continue;
            }
            const char* text = PQgetvalue(result.value, r, c);
            const int length = PQgetlength(result.value, r, c);
            row.emplace_back(PQftype(result.value, c) == ByteaType ? FromHex(text, length)
                                                                   : std::string(text, length));
        }
    }
    return rows;
}

std::optional<std::string> ServerHistory::RunText(const std::string& sql,
                                                  const std::vector<std::string>& params,
                                                  ResultRows& rows) {
    auto result = Run(sql, params);
    if (auto* error = std::get_if<std::string>(&result)) return *error;
    rows = std::move(std::get<ResultRows>(result));
    return std::nullopt;
}

namespace {

// Whether the upload goes on two connections: a second connection and a
// second read of the station's file at the same state as the first, and
// enough bookings to share. The parts it sends are taken from `parts`.
SecondLane Share(HistoryStore& store, std::vector<UploadPart>& parts, const std::string& url,
                 int lanes, int64_t batchRows) {
    SecondLane second;
    UploadPart* bookings = nullptr;
    int64_t others = 0, together = 0;
    for (UploadPart& part : parts)
        if (part.Table->Name == "booking")
            bookings = &part;
        else
            (part.Together ? together : others) += part.Rows;
    if (lanes < 2 || url.empty() || !bookings || bookings->Rows < batchRows) return second;
    auto server = ServerHistory::Connect(url, ServerHistory::Create::No);
    if (!std::holds_alternative<std::unique_ptr<ServerHistory>>(server)) return second;
    auto opened = HistoryStore::Open(store.Path(), HistoryStore::Mode::Read);
    if (!std::holds_alternative<std::unique_ptr<HistoryStore>>(opened)) return second;
    auto& reader = *std::get<std::unique_ptr<HistoryStore>>(opened);
    // Rows are only ever added, each table's above its largest seq: two
    // reads whose tables end at the same seqs see the same rows. The station
    // may write between the two starts; then it is tried again.
    const auto ends = [](HistoryStore& file) {
        std::string all;
        for (const auto* tables : {&HistorySchema::Tables(), &HistorySchema::StationSumTables()})
            for (const auto& table : *tables) {
                auto largest = file.Run("SELECT coalesce(max(seq), 0) FROM " + table.Name, {});
                if (auto* rows = std::get_if<ResultRows>(&largest))
                    all += rows->at(0).at(0).value_or("") + " ";
                else
                    return std::string();
            }
        return all;
    };
    const std::string wanted = ends(store);
    bool same = false;
    for (int attempt = 0; attempt < 3 && !same && !wanted.empty(); ++attempt) {
        if (attempt > 0) reader.EndReading();
        if (reader.BeginReading()) return second;
        same = ends(reader) == wanted;
    }
    if (!same) return second;
    // About as much work on each: a booking costs the server about twice
    // what another row does. The first connection sends the bookings up to
    // a seq, the second those after it and the sums.
    int64_t first =
        std::clamp((together + 2 * bookings->Rows - others) / 4, int64_t{0}, bookings->Rows);
    UploadPart upper{bookings->Table, true};
    std::vector<SeqRange> lower;
    for (const SeqRange& range : bookings->Ranges) {
        if (first >= range.Rows) {
            lower.push_back(range);
            first -= range.Rows;
        } else if (first > 0) {
            lower.push_back({range.After, range.After + first + 1, first});
            upper.Ranges.push_back({range.After + first, range.Before, range.Rows - first});
            first = 0;
        } else {
            upper.Ranges.push_back(range);
        }
    }
    bookings->Ranges = lower;
    second.Parts.push_back(upper);
    for (auto part = parts.begin(); part != parts.end();)
        if (part->Together) {
            second.Parts.push_back(*part);
            part = parts.erase(part);
        } else {
            ++part;
        }
    second.Server = std::move(std::get<std::unique_ptr<ServerHistory>>(server));
    second.Store = std::move(std::get<std::unique_ptr<HistoryStore>>(opened));
    return second;
}

} // namespace

std::variant<int64_t, std::string>
ServerHistory::Upload(HistoryStore& store, const std::function<void(int64_t)>& progress) {
    const std::string station = store.StationId();
    // One state of the station's file, however it is written meanwhile: the
    // sums' marks never reach the server without the sums and rows they
    // stand for.
    if (auto error = store.BeginReading()) return error->Describe();
    struct Reading {
        HistoryStore& Store;
        ~Reading() { Store.EndReading(); }
    } reading{store};
    if (auto error = MakePartitions(store)) return *error;
    // Two uploads of one station wait for each other rather than both
    // sending the same rows: for the whole upload, over its commits (a
    // connection that breaks lets go of it).
    {
        ResultRows ignored;
        if (auto error = RunText("SELECT pg_advisory_lock(hashtext($1))", {station}, ignored))
            return *error;
    }
    struct Locked {
        ServerHistory& Server;
        const std::string& Station;
        ~Locked() { Server.Run("SELECT pg_advisory_unlock(hashtext($1))", {Station}); }
    } locked{*this, station};
    // The server's number of the station, given by its first sync; its
    // label as the station now has it.
    std::string key;
    {
        ResultRows found;
        const auto find = [&]() {
            return RunText("SELECT station FROM station WHERE identity = $1", {station}, found);
        };
        if (auto error = find()) return *error;
        if (found.empty()) {
            ResultRows ignored;
            if (auto error =
                    RunText("INSERT INTO station (identity, name) VALUES ($1, $2) ON CONFLICT "
                            "(identity) DO NOTHING",
                            {station, store.StationName()}, ignored))
                return *error;
            if (auto error = find()) return *error;
        }
        if (found.size() != 1 || !found[0][0]) return "the server gave this station no number";
        key = *found[0][0];
        ResultRows ignored;
        if (auto error = RunText("UPDATE station SET name = $2 WHERE station = CAST($1 AS INTEGER) "
                                 "AND name <> $2",
                                 {key, store.StationName()}, ignored))
            return *error;
    }

    // The tables in the order they are sent. A closing's rows (its totals,
    // PLUs ...) go before the closings and the reports, so that a closing
    // the server holds is whole at every commit. The sums of the bookings
    // and of the closings' PLUs by month, and their marks, go last and
    // commit together, with no commit between: a mark never reaches the
    // server without the sums it stands for nor sums without their mark
    // (either alone would count rows twice or not at all), and never before
    // the rows it says were summed. The shop's PLUs of each closing (plu_day)
    // are told by no mark and go first, with the closings' rows.
    std::vector<UploadPart> parts;
    for (const auto& sums : HistorySchema::StationSumTables())
        if (sums.Name == "plu_day") parts.push_back({&sums, false});
    for (auto table = HistorySchema::Tables().rbegin(); table != HistorySchema::Tables().rend();
         ++table)
        parts.push_back({&*table, false});
    for (const auto& sums : HistorySchema::StationSumTables())
        if (sums.Name != "plu_day") parts.push_back({&sums, true});

    // What the server lacks of each table, all found before anything is
    // sent: a file that is not the one the server knows sends nothing.
    const std::vector<int64_t>& bases = store.IncarnationBases();
    for (UploadPart& part : parts) {
        const HistorySchema::Table& table = *part.Table;
        // The columns the server stores.
        std::string selected = "seq";
        for (const auto& column : table.Columns)
            if (column.Server.empty()) selected += ", " + column.Name;
        // Each incarnation's rows apart: the server's last row of it must
        // be the file's row of that seq, and the current one must not be
        // ahead of the file; an earlier one may (the file was restored or
        // copied from it and it went on elsewhere).
        for (const int64_t base : bases) {
            const int64_t end = base + HistorySchema::IncarnationSpan;
            ResultRows max;
            if (auto error = RunText("SELECT coalesce(max(seq), 0) FROM " + table.Name +
                                         " WHERE station = $1 AND seq >= $2 AND seq < $3",
                                     {key, std::to_string(base), std::to_string(end)}, max))
                return *error;
            const int64_t last = std::stoll(max.at(0).at(0).value_or("0"));
            auto local = store.LargestSeq(table.Name, base, end);
            if (auto* error = std::get_if<FileError>(&local)) return error->Describe();
            const int64_t held = std::get<int64_t>(local);
            const bool current = base == bases.back();
            if (last > held) {
                if (!current) continue;
                return "the server holds more of this station's history than " + store.Path() +
                       " (" + table.Name + " up to " + std::to_string(last) + ", the file up to " +
                       std::to_string(held) +
                       "): the file was restored or copied over the one the server knows. "
                       "Nothing was sent";
            }
            if (last > 0) {
                ResultRows there;
                if (auto error = RunText("SELECT " + selected + " FROM " + table.Name +
                                             " WHERE station = $1 AND seq = $2",
                                         {key, std::to_string(last)}, there))
                    return *error;
                std::vector<std::optional<std::string>> here;
                if (auto error = store.EachRow(
                        table.Name, last - 1,
                        [&](const std::vector<std::optional<std::string>>& row) {
                            here = {row.at(0)};
                            for (std::size_t i = 0; i < table.Columns.size(); ++i)
                                if (table.Columns[i].Server.empty()) here.push_back(row.at(i + 1));
                            return false;
                        },
                        last + 1))
                    return error->Describe();
                if (there.size() != 1 || there[0] != here)
                    return "the server holds other rows than " + store.Path() +
                           " under this station's numbers (" + table.Name + " " +
                           std::to_string(last) +
                           "): the file was restored or copied over the one the server knows. "
                           "Nothing was sent";
            }
            const int64_t after = std::max(last, base - 1);
            if (held > after) {
                part.Ranges.push_back({after, end, held - after});
                part.Rows += held - after;
            }
        }
    }

    // The rows go in batches of batchRows_, each committed: a sync cut short
    // leaves the server with whole batches, and the next one goes on after
    // the last (each table's rows are sent in the order of their seq, and
    // the server's largest seq says where they end).
    std::atomic<int64_t> sent = 0;
    std::atomic<bool> stop = false;
    UploadLane lane(connection_, store, key, batchRows_, sent, stop, progress);
    if (auto error = lane.Begin()) return *error;
    const auto failed = [&](const std::string& what, int64_t committed) {
        if (committed == 0) return what;
        return what + " (" + std::to_string(committed) +
               " rows of this sync reached the server: the next sync sends the rest)";
    };
    SecondLane second = Share(store, parts, url_, lanes_, batchRows_);
    if (!second.Server) {
        auto error = lane.Send(parts, /*batched=*/true);
        if (!error) error = lane.Commit();
        if (error) {
            lane.Rollback();
            return failed(*error, lane.Committed());
        }
        return lane.Committed();
    }
    // Two connections, as the server writes a year on more than one core:
    // the second sends the upper part of the bookings and the sums in one
    // transaction that commits only once the first has committed all its
    // batches, so the server's rows of each table stay the first of the
    // station's at every commit.
    UploadLane other(second.Server->connection_, *second.Store, key, batchRows_, sent, stop,
                     progress);
    std::promise<bool> firstDone;
    std::optional<std::string> otherError;
    std::thread otherThread([&, done = firstDone.get_future()]() mutable {
        otherError = other.Begin();
        if (!otherError) otherError = other.Send(second.Parts, /*batched=*/false);
        const bool firstCommitted = done.get();
        if (!otherError && !firstCommitted) otherError = "the upload stopped";
        if (!otherError) otherError = other.Commit();
        if (otherError) other.Rollback();
    });
    auto error = lane.Send(parts, /*batched=*/true);
    if (!error) error = lane.Commit();
    if (error) {
        lane.Rollback();
        stop = true;
    }
    firstDone.set_value(!error);
    otherThread.join();
    const int64_t committed = lane.Committed() + other.Committed();
    if (otherError && (!error || *error == "the upload stopped")) error = otherError;
    if (error) return failed(*error, committed);
    return committed;
}

// The partitions of the months the station holds rows of, each made in a
// short transaction of its own before the upload's: making one waits for
// the uploads that write its table to end, and an upload that held that
// table already while it waited could wait for another that does the same.
std::optional<std::string> ServerHistory::MakePartitions(HistoryStore& store) {
    auto months =
        store.Run("SELECT DISTINCT tbl, substr(day, 1, 7) FROM day_seq ORDER BY 1, 2", {});
    if (auto* error = std::get_if<std::string>(&months)) return *error;
    ResultRows existing;
    if (auto error = RunText("SELECT c.relname FROM pg_inherits i JOIN pg_class c ON c.oid = "
                             "i.inhrelid JOIN pg_class p ON p.oid = i.inhparent WHERE p.relname "
                             "IN ('booking', 'article_day', 'plu_day')",
                             {}, existing))
        return error;
    std::set<std::string> made;
    for (const auto& row : existing)
        made.insert(row[0].value_or(""));
    for (const auto& row : std::get<ResultRows>(months)) {
        const std::string table = row[0].value_or(""), month = row[1].value_or("");
        std::string name = table + "_" + month;
        std::replace(name.begin(), name.end(), '-', '_');
        if (made.count(name) != 0) continue;
        ResultRows ignored;
        if (auto error = Exec("BEGIN")) return error;
        std::optional<std::string> error = Exec("SELECT pg_advisory_xact_lock(5645475)");
        if (!error) error = RunText("SELECT history_partition($1, $2)", {table, month}, ignored);
        if (error) {
            Exec("ROLLBACK");
            return "the server's partition of " + month + " could not be made: " + *error;
        }
        if (auto error = Exec("COMMIT")) return error;
    }
    return std::nullopt;
}

std::variant<std::map<int, int64_t>, std::string>
ServerHistory::HighestClosings(const std::string& station) {
    ResultRows rows;
    if (auto error =
            RunText("SELECT ecr, max(closing) FROM closing WHERE station = (SELECT station FROM "
                    "station WHERE identity = $1) GROUP BY ecr",
                    {station}, rows))
        return *error;
    std::map<int, int64_t> highest;
    for (const auto& row : rows)
        highest[std::stoi(*row[0])] = std::stoll(*row[1]);
    return highest;
}

std::variant<int64_t, std::string> SyncToServer(HistoryStore& store, const std::string& url) {
    auto server = ServerHistory::Connect(url, ServerHistory::Create::IfEmpty);
    if (auto* error = std::get_if<std::string>(&server)) return *error;
    return std::get<std::unique_ptr<ServerHistory>>(server)->Upload(store);
}
