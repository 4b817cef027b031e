// Reports and closings into the archive: the report's row, each register's
// figures beside it, and for a closing the registers' next numbers.
#include "audit/AuditLog.h"
#include "common/Rounding.h"
#include "history/HistorySchema.h"
#include "history/HistoryStore.h"
#include "history/HistoryText.h"
#include "history/PeriodKeys.h"
#include "history/SqliteStatement.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <deque>
#include <filesystem>
#include <sqlite3.h>

namespace {

// An accumulator's figure to whole minor units by the rule the printed report
// rounds by (half to even), so that the history and the closing agree.
int64_t Whole(double value) {
    return static_cast<int64_t>(RoundedWhole(value));
}

// Rows of one table, written a batch at a time by one INSERT of many rows:
// a closing's tens of thousands of PLU rows cost one statement run per batch
// rather than per row. The statements are prepared once per store. Texts
// are bound without a copy, so they must outlive the writer's Flush: the
// report's own strings do, and a text made for the row (converted to UTF-8)
// is kept by the writer until then.
class RowWriter {
  public:
    // Rows gathered before a Flush. The plu table's 9 columns bind 64 × 9 = 576 parameters in one
    // statement; totals' 16 columns bind 1024.
    static constexpr int Batch = 64;

    // Each Row must pass exactly one value per column, in the columns' order, because the
    // placeholders are numbered by position across the whole batch. The column names go into the
    // SQL as given.
    RowWriter(SqliteStatementCache& statements, const char* table,
              std::initializer_list<const char*> columns)
        : statements_(statements), table_(table), columns_(columns) {}

    // Each value picks an Add overload by its type. Adding the 64th row writes the batch at once,
    // and the result is then Flush's. Until then rows return true without touching SQLite, so a
    // refusal shows only at the Flush that writes them.
    template <typename... Values> bool Row(Values&&... values) {
        static_assert(sizeof...(Values) > 0);
        (Add(std::forward<Values>(values)), ...);
        ++rows_;
        return rows_ < Batch || Flush();
    }

    // Writes the rows gathered; false when SQLite refused them.
    bool Flush() {
        // With nothing gathered no statement is needed, so the last flush of a writer whose table
        // got no rows succeeds.
        if (rows_ == 0) return true;
        // A whole batch's statement is looked up once per writer; the last,
        // shorter batch has one of its own.
        if (rows_ == Batch && !full_) full_ = statements_.Get(Sql(Batch));
        // With 3 columns, a last batch of 5 rows gets the statement of 15 parameters, asked of the
        // cache by its SQL text.
        SqliteStatement* statement = rows_ == Batch ? full_ : statements_.Get(Sql(rows_));
        bool done = statement != nullptr;
        if (done) {
            // Parameters are numbered from 1 in the order the values were added, row after row.
            // This is the same order in which Sql numbers its placeholders.
            int index = 0;
            for (const Value& value : values_) {
                ++index;
                if (value.IsNull)
                    statement->BindNull(index);
                else if (value.IsText)
                    statement->BindUncopied(index, value.Text);
                else
                    statement->Bind(index, value.Integer);
            }
            // A batch is a single statement, so SQLite takes all of its rows or none of them.
            done = statement->Step() == SQLITE_DONE;
            // Rewound even when the step failed, so the statement can run again for the next
            // batch.
            statement->Rewind();
        }
        // The values and owned texts are dropped whether or not the write succeeded. A batch is
        // never retried, and the caller learns of the failure only from the false result.
        values_.clear();
        owned_.clear();
        rows_ = 0;
        return done;
    }

  private:
    // One bound value. IsNull is checked first; otherwise IsText chooses between Text and Integer.
    struct Value {
        bool IsText = false;
        int64_t Integer = 0;
        std::string_view Text;
        bool IsNull = false;
    };
    // Every nullopt becomes SQL NULL, whether it arrives directly or from an empty optional.
    void Add(std::nullopt_t) { values_.push_back({false, 0, {}, true}); }
    // An optional number, such as a PLU's code_number, which is empty when the code is not all
    // digits.
    void Add(std::optional<int64_t> value) {
        if (value)
            Add(*value);
        else
            Add(std::nullopt);
    }
    // Taken by rvalue so that the text is moved into owned_ rather than viewed.
    void Add(std::optional<std::string>&& text) {
        if (text)
            Add(std::move(*text));
        else
            Add(std::nullopt);
    }
    void Add(int64_t value) { values_.push_back({false, value, {}}); }
    void Add(int value) { values_.push_back({false, value, {}}); }
    // Only a view is kept, so the caller's string must still exist when the batch is flushed.
    void Add(const std::string& text) { values_.push_back({true, 0, text}); }
    void Add(std::string&& text) {
        // A deque's push_back never moves the strings already in it, so views into earlier owned
        // texts stay valid. A vector's reallocation would move them, and small strings keep their
        // characters inside the string object itself.
        owned_.push_back(std::move(text));
        values_.push_back({true, 0, owned_.back()});
    }

    // Builds the INSERT for `rows` rows, with placeholders numbered on across rows. For columns
    // report and ecr and 2 rows: INSERT INTO t (report, ecr) VALUES ($1, $2), ($3, $4).
    std::string Sql(int rows) const {
        std::string names, places;
        int index = 0;
        for (const char* column : columns_)
            names += (names.empty() ? "" : ", ") + std::string(column);
        for (int row = 0; row < rows; ++row) {
            places += row ? ", (" : "(";
            for (std::size_t c = 0; c < columns_.size(); ++c)
                places += (c ? ", $" : "$") + std::to_string(++index);
            places += ")";
        }
        return "INSERT INTO " + table_ + " (" + names + ") VALUES " + places;
    }

    // Borrowed: the cache must outlive the writer, because full_ points at a statement the cache
    // holds.
    SqliteStatementCache& statements_;
    std::string table_;
    std::vector<const char*> columns_;
    std::vector<Value> values_;
    std::deque<std::string> owned_;
    // Rows gathered since the last Flush. Between calls to Row it is always below Batch, since
    // reaching Batch flushes and resets it, even on failure.
    int rows_ = 0;
    // The statement for a full batch, fetched at the first full batch and kept. It is null until
    // then.
    SqliteStatement* full_ = nullptr;
};

// An insert of one row whose values are all bound in order.
class Insert {
  public:
    // The statement is prepared here once and reused for each Row. Prepared tells whether SQLite
    // took the SQL.
    Insert(sqlite3* db, const char* table, std::initializer_list<const char*> columns)
        : statement_(db, Sql(table, columns)) {}
    bool Prepared() const { return statement_.Prepared(); }
    // Binds the values to $1, $2, … in argument order, runs the insert and resets it for the next
    // row. It returns false when the step does not finish, for example when a unique index refuses
    // the row.
    template <typename... Values> bool Row(const Values&... values) {
        int index = 0;
        (Bind(++index, values), ...);
        const bool done = statement_.Step() == SQLITE_DONE;
        statement_.Reset();
        return done;
    }

  private:
    // For table closing with columns report, ecr and closing this builds INSERT INTO closing
    // (report, ecr, closing) VALUES ($1, $2, $3).
    static std::string Sql(const char* table, std::initializer_list<const char*> columns) {
        std::string names, places;
        int index = 0;
        for (const char* column : columns) {
            const std::string separator = index ? ", " : "";
            ++index;
            names += separator + column;
            places += separator + "$" + std::to_string(index);
        }
        return "INSERT INTO " + std::string(table) + " (" + names + ") VALUES (" + places + ")";
    }
    void Bind(int index, int64_t value) { statement_.Bind(index, value); }
    // An int is widened so that it binds as a 64-bit integer.
    void Bind(int index, int value) { statement_.Bind(index, int64_t{value}); }
    void Bind(int index, const std::string& text) {
        statement_.Bind(index, std::string_view(text));
    }

    SqliteStatement statement_;
};

} // namespace

// The word each kind is stored under in report.kind. A value outside the four cases gives the
// empty string.
const char* ReportKindWord(ReportKind kind) {
    switch (kind) {
    case ReportKind::Totals:
        return "totals";
    case ReportKind::Plu:
        return "plu";
    case ReportKind::Departments:
        return "departments";
    case ReportKind::Cashiers:
        return "cashiers";
    }
    return "";
}

// The inverse of ReportKindWord, found by trying each of the four kinds. Any other word, the empty
// one included, gives nothing.
std::optional<ReportKind> ReportKindFromWord(const std::string& word) {
    for (ReportKind kind :
         {ReportKind::Totals, ReportKind::Plu, ReportKind::Departments, ReportKind::Cashiers})
        if (word == ReportKindWord(kind)) return kind;
    return std::nullopt;
}

// Writes the report's row, then every register's figures keyed by the report's new seq, then where
// its PLU rows lie. The caller holds the transaction: on failure this returns an error and leaves
// the rollback to the caller. The seq reads below assume no other writer runs between them.
std::variant<int64_t, FileError> HistoryStore::InsertReport(const ArchivedReport& report) {
    // The stamp is in local time. PeriodKeysOf derives its day, week, month, year and weekday
    // keys, so the report can be found by period.
    const std::string stamp = LocalStamp(report.Time);
    const auto keys = PeriodKeysOf(stamp);
    if (!keys) return FileError{path_, 0, "the report's time cannot be dated: " + stamp};
    {
        SqliteStatement row(db_, "INSERT INTO report (kind, stamp, day, week, month, year, weekday,"
                                 " text) VALUES ($1, $2, $3, $4, $5, $6, $7, $8)");
        row.Bind(1, std::string_view(ReportKindWord(report.Kind)));
        row.Bind(2, stamp);
        row.Bind(3, keys->Day);
        row.Bind(4, keys->Week);
        row.Bind(5, keys->Month);
        row.Bind(6, keys->Year);
        row.Bind(7, int64_t{keys->Weekday});
        // The printed text is stored as a blob, byte for byte.
        row.BindBlob(8, report.Text);
        if (row.Step() != SQLITE_DONE) return Error("the report could not be archived");
    }
    // The report's seq. Every figure row stores it as its report, and InsertClosings matches it
    // against report.seq.
    const int64_t seq = sqlite3_last_insert_rowid(db_);
    // The largest PLU seq before this report's rows are written. Every PLU row written below lies
    // above it, which the plu_range insert relies on.
    auto pluBefore = LargestSeq("plu");
    if (auto* error = std::get_if<FileError>(&pluBefore)) return *error;
    // All writers share the store's statement cache, so a batch statement prepared for one report
    // is reused by the next.
    SqliteStatementCache& cache = *statements_;
    RowWriter ecrRow(cache, "report_ecr", {"report", "ecr", "name", "decimals"});
    RowWriter totals(cache, "totals",
                     {"report", "ecr", "gross", "net", "discount_count", "discounts",
                      "markup_count", "markups", "void_count", "voids", "refund_count", "refunds",
                      "loan", "pickup", "cash_count", "cash"});
    RowWriter tender(cache, "tender",
                     {"report", "ecr", "tender", "label", "decimals", "count", "amount"});
    RowWriter hour(cache, "hour", {"report", "ecr", "hour", "receipts", "amount"});
    RowWriter plu(
        cache, "plu",
        {"report", "ecr", "plu", "code_number", "code_text", "name", "dept", "qty", "amount"});
    RowWriter department(cache, "department", {"report", "ecr", "dept", "name", "count", "amount"});
    RowWriter cashier(
        cache, "cashier",
        {"report", "ecr", "cashier", "name", "gross", "negative", "net", "loan", "pickup", "cash"});
    // Once a write fails, later Row calls are skipped by short-circuit, and the loop ends at the
    // next register.
    bool written = true;
    for (const EcrFigures& ecr : report.Registers) {
        if (!written) break;
        // The registers' names are the station's 8-bit text; the history's
        // is UTF-8.
        written = ecrRow.Row(seq, ecr.Ecr, Utf8FromStation(ecr.Name), ecr.AmountDecimals);
        if (const auto& t = ecr.Totals) {
            // The report prints gross as the sum it shows; the archive keeps
            // the same figure so that both agree.
            const double gross = t->NetTotal + t->DiscountAmount + t->VoidAmount + t->RefundAmount;
            written =
                written && totals.Row(seq, ecr.Ecr, Whole(gross), Whole(t->NetTotal),
                                      t->DiscountCount, Whole(t->DiscountAmount), t->MarkupCount,
                                      Whole(t->MarkupAmount), t->VoidCount, Whole(t->VoidAmount),
                                      t->RefundCount, Whole(t->RefundAmount), Whole(t->LoanAmount),
                                      Whole(t->PickupAmount), t->CashCount, Whole(t->CashAmount));
            // One row per hour, 0 to 23, for each register that has totals. A failure stops the
            // hours at once.
            for (int h = 0; h < 24 && written; ++h)
                written =
                    hour.Row(seq, ecr.Ecr, h, Whole(t->HourReceipts[h]), Whole(t->HourAmount[h]));
        }
        // The count is wrapped in int64_t so that it reaches the int64_t Add.
        for (const TenderFigures& t : ecr.Tenders)
            written = written && tender.Row(seq, ecr.Ecr, t.Tender, Utf8FromStation(t.Label),
                                            t.Decimals, int64_t{t.Count}, Whole(t.Amount));
        // Only the PLUs the closing sold, as the printed report lists them:
        // a register's table of thousands of PLUs sells some hundreds a day.
        // A code of digits is kept as a number (see HistorySchema).
        for (const PluFigures& p : ecr.Plus)
            if (p.SoldAmount != 0 || p.SoldQty != 0) {
                std::string code = Utf8FromStation(p.Code);
                const std::optional<int64_t> number = CodeNumber(code);
                written = written && plu.Row(seq, ecr.Ecr, p.Plu, number,
                                             number ? std::optional<std::string>()
                                                    : std::optional(std::move(code)),
                                             Utf8FromStation(p.Name), p.Dept,
                                             Whole(p.SoldQty * 1000), Whole(p.SoldAmount));
            }
        for (const DepartmentFigures& d : ecr.Departments)
            written = written && department.Row(seq, ecr.Ecr, d.Dept, Utf8FromStation(d.Name),
                                                int64_t{d.SoldCount}, Whole(d.SoldAmount));
        for (const CashierFigures& c : ecr.Cashiers)
            written = written && cashier.Row(seq, ecr.Ecr, c.Cashier, Utf8FromStation(c.Name),
                                             Whole(c.Gross), Whole(c.Negative), Whole(c.Net),
                                             Whole(c.Loan), Whole(c.Pickup), Whole(c.Cash));
    }
    // Writes each table's last, partial batch. A table that got no rows writes nothing.
    for (RowWriter* writer : {&ecrRow, &totals, &tender, &hour, &plu, &department, &cashier})
        written = written && writer->Flush();
    if (!written) return Error("the report could not be archived");
    // Where its PLU rows are, which follow each other: the station keeps no
    // index of every PLU row.
    SqliteStatement range(db_, "INSERT INTO plu_range (report, first, last) SELECT $1, min(seq), "
                               "max(seq) FROM plu WHERE seq > $2 HAVING count(*) > 0");
    range.Bind(1, seq);
    range.Bind(2, std::get<int64_t>(pluBefore));
    if (range.Step() != SQLITE_DONE) return Error("the report could not be archived");
    // The report's seq, which InsertClosings takes to number its registers' closings.
    return seq;
}

// Numbers the closing of each register of the report, or of those in `only`, with one closing row
// per register. It then sums the closed registers' sold PLUs into plu_day. Everything runs inside
// the caller's transaction, so a refusal leaves nothing once the caller rolls back.
std::variant<std::vector<ClosingNumber>, FileError>
HistoryStore::InsertClosings(int64_t report, const std::vector<int>* only) {
    std::vector<int> registers;
    {
        // The report's registers in ascending order. If there are none, the report was never
        // archived.
        SqliteStatement ecrs(db_, "SELECT ecr FROM report_ecr WHERE report = $1 ORDER BY ecr");
        ecrs.Bind(1, report);
        while (ecrs.Step() == SQLITE_ROW)
            registers.push_back(static_cast<int>(ecrs.Integer(0)));
    }
    if (registers.empty())
        return FileError{path_, 0, "report " + std::to_string(report) + " is not in the archive"};
    // Each register asked for must be in the report; the first that is not ends the call before
    // anything is written. The list is then sorted so that numbers are given in register order.
    if (only) {
        for (int ecr : *only)
            if (std::find(registers.begin(), registers.end(), ecr) == registers.end())
                return FileError{path_, 0,
                                 "register " + std::to_string(ecr) + " is not in report " +
                                     std::to_string(report)};
        registers = *only;
        std::sort(registers.begin(), registers.end());
    }
    // Above the numbers given before a restore, when the server told them.
    SqliteStatement next(db_, "SELECT max(coalesce((SELECT max(closing) FROM closing WHERE ecr = "
                              "$1), 0), coalesce((SELECT closing FROM closing_floor WHERE ecr = "
                              "$1), 0)) + 1");
    Insert closing(db_, "closing", {"report", "ecr", "closing"});
    std::vector<ClosingNumber> numbers;
    for (int ecr : registers) {
        // The statement is bound, stepped and reset once per register. Traced: closings up to 41
        // and a floor of 57 give 58; no closings and no floor give 1.
        next.Bind(1, int64_t{ecr});
        if (next.Step() != SQLITE_ROW) return Error("the closing could not be numbered");
        const int64_t number = next.Integer(0);
        next.Reset();
        // The unique index refuses a report zeroed twice.
        if (!closing.Row(report, ecr, number)) {
            if (sqlite3_errcode(db_) == SQLITE_CONSTRAINT)
                return FileError{path_, 0,
                                 "register " + std::to_string(ecr) + " already closed this report"};
            return Error("the closing could not be archived");
        }
        // The numbers come back in the order of `registers`, ascending.
        numbers.push_back({ecr, number});
    }
    // The shop's PLUs of these closings, summed in the same commit: the
    // year's PLUs are read from such sums, never from every register's rows.
    std::string list;
    // Built from ints, so only digits, commas and spaces enter the SQL. Registers 1 and 3 give 1,
    // 3.
    for (int ecr : registers)
        list += (list.empty() ? "" : ", ") + std::to_string(ecr);
    SqliteStatement sums(
        db_,
        "INSERT INTO plu_day (day, plu, code_number, code_text, name, qty, amount, decimals) "
        "SELECT max(r.day), p.plu, " +
            HistorySchema::CodeNumberSql("max(p.code)") + ", " +
            HistorySchema::CodeTextSql("max(p.code)") +
            ", max(p.name), sum(p.qty), sum(p.amount), max(e.decimals) FROM plu p JOIN report r "
            "ON r.seq = p.report JOIN report_ecr e ON e.report = p.report AND e.ecr = p.ecr "
            "WHERE p.report = $1 AND p.ecr IN (" +
            list +
            ") AND p.seq BETWEEN (SELECT first FROM plu_range WHERE report = $1) AND (SELECT "
            "last FROM plu_range WHERE report = $1) GROUP BY p.plu ORDER BY p.plu");
    // The plu_day seq before the sums, so that NoteDays is told where this insert's rows begin.
    auto before = LargestSeq("plu_day");
    if (auto* error = std::get_if<FileError>(&before)) return *error;
    // Binding $1 once serves all three of its uses. A report without a plu_range row makes the
    // BETWEEN bounds null, so nothing is summed and the step still completes.
    sums.Bind(1, report);
    if (sums.Step() != SQLITE_DONE) return Error("the closing could not be archived");
    if (auto error = NoteDays("plu_day", std::get<int64_t>(before))) return *error;
    return numbers;
}

// Records the audit log's newest entry in audit_mark, unless the last mark already holds its hash.
// A log that cannot be read, or has no entries, records nothing and is not an error.
std::optional<FileError> HistoryStore::MarkAuditLog() {
    // The audit log is looked for in the history file's own directory.
    const AuditLog log((std::filesystem::path(path_).parent_path() / AuditLog::FileName).string());
    auto newest = log.Newest();
    const auto* entry = std::get_if<std::optional<AuditEntry>>(&newest);
    if (!entry || !*entry) return std::nullopt;
    SqliteStatement* last =
        statements_->Get("SELECT hash FROM audit_mark ORDER BY seq DESC LIMIT 1");
    if (!last) return Error("the audit log's newest entry could not be recorded");
    const int step = last->Step();
    const bool known = step == SQLITE_ROW && last->Text(0) == (*entry)->Hash;
    // Reset before the result is acted on, so the cached statement is left reusable on every path.
    // The hash is read before the reset.
    last->Reset();
    if (step != SQLITE_ROW && step != SQLITE_DONE)
        return Error("the audit log's newest entry could not be recorded");
    // The same hash as the newest mark means no new log entry since then, so no repeated row is
    // added.
    if (known) return std::nullopt;
    SqliteStatement* insert = statements_->Get(
        "INSERT INTO audit_mark (hash, entries, entry_time, recorded) VALUES ($1, $2, $3, $4)");
    if (!insert) return Error("the audit log's newest entry could not be recorded");
    // When the mark was made, as distinct from the entry's own time.
    const std::string recorded = LocalStamp(std::time(nullptr));
    insert->Bind(1, std::string_view((*entry)->Hash));
    insert->Bind(2, static_cast<int64_t>((*entry)->Sequence));
    insert->Bind(3, std::string_view((*entry)->Time));
    insert->Bind(4, std::string_view(recorded));
    const bool done = insert->Step() == SQLITE_DONE;
    insert->Reset();
    if (!done) return Error("the audit log's newest entry could not be recorded");
    return std::nullopt;
}

// The newest mark by seq, or an empty optional when none was ever recorded.
std::variant<std::optional<AuditMark>, FileError> HistoryStore::NewestAuditMark() {
    SqliteStatement statement(db_, "SELECT hash, entries, entry_time, recorded FROM audit_mark "
                                   "ORDER BY seq DESC LIMIT 1");
    if (!statement.Prepared()) return Error("the history could not be read");
    const int step = statement.Step();
    if (step == SQLITE_DONE) return std::optional<AuditMark>();
    if (step != SQLITE_ROW) return Error("the history could not be read");
    return std::optional(
        AuditMark{statement.Text(0), statement.Integer(1), statement.Text(2), statement.Text(3)});
}

// Everything of one report goes in one transaction, so the report, its figures and the audit mark
// commit together or not at all. IMMEDIATE takes the write lock at once, which keeps
// InsertReport's seq reads free of other writers.
std::variant<int64_t, FileError> HistoryStore::ArchiveReport(const ArchivedReport& report) {
    if (auto error = Exec("BEGIN IMMEDIATE")) return *error;
    auto seq = InsertReport(report);
    if (auto* error = std::get_if<FileError>(&seq)) return *Rollback(*error);
    if (auto error = MarkAuditLog()) return *Rollback(*error);
    if (auto error = Exec("COMMIT")) return *Rollback(*error);
    return seq;
}

// A report read with zeroing: it is archived, and every register in it is numbered, in the same
// transaction.
std::variant<std::vector<ClosingNumber>, FileError>
HistoryStore::ArchiveClosing(const ArchivedReport& report) {
    if (auto error = Exec("BEGIN IMMEDIATE")) return *error;
    auto seq = InsertReport(report);
    if (auto* error = std::get_if<FileError>(&seq)) return *Rollback(*error);
    auto numbers = InsertClosings(std::get<int64_t>(seq));
    if (auto* error = std::get_if<FileError>(&numbers)) return *Rollback(*error);
    if (auto error = MarkAuditLog()) return *Rollback(*error);
    if (auto error = Exec("COMMIT")) return *Rollback(*error);
    return numbers;
}

// Numbers the closings declared due but neither taken nor withdrawn, oldest first, and keeps their
// numbers in lateClosings_. With `registers`, only their closings are considered, at any age;
// without it, only those due more than two minutes ago. It writes within the caller's transaction.
std::optional<FileError> HistoryStore::NumberLeftOver(const std::vector<int>* registers) {
    // A zero is taken or withdrawn within seconds; a closing due two
    // minutes old without either will not be.
    std::string sql = "SELECT d.report, d.ecr FROM closing_due d WHERE NOT EXISTS (SELECT 1 FROM "
                      "closing c WHERE c.report = d.report AND c.ecr = d.ecr) AND NOT EXISTS "
                      "(SELECT 1 FROM closing_withdrawn w WHERE w.report = d.report AND w.ecr = "
                      "d.ecr)";
    if (registers) {
        std::string list;
        for (int ecr : *registers)
            list += (list.empty() ? "" : ", ") + std::to_string(ecr);
        sql += " AND d.ecr IN (" + list + ")";
    } else {
        // 2.0 / 1440 of a day is two minutes.
        sql += " AND julianday('now') - julianday(d.stamp) > 2.0 / 1440";
    }
    // A pair declared due more than once is numbered once, in the order of its first declaration.
    sql += " GROUP BY d.report, d.ecr ORDER BY min(d.seq)";
    std::vector<std::pair<int64_t, int>> left;
    {
        SqliteStatement read(db_, sql);
        if (!read.Prepared()) return Error("the closings due could not be read");
        int step = 0;
        while ((step = read.Step()) == SQLITE_ROW)
            left.emplace_back(read.Integer(0), static_cast<int>(read.Integer(1)));
        if (step != SQLITE_DONE) return Error("the closings due could not be read");
    }
    // Each pair is numbered alone, so its report's other registers are not closed with it.
    for (const auto& [report, ecr] : left) {
        const std::vector<int> only{ecr};
        auto numbers = InsertClosings(report, &only);
        if (auto* error = std::get_if<FileError>(&numbers)) return *error;
        for (const ClosingNumber& number : std::get<std::vector<ClosingNumber>>(numbers))
            lateClosings_.push_back(number);
    }
    return std::nullopt;
}

// Records that register `ecr` withdrew its zero of `report`, so NumberLeftOver never numbers that
// pair.
std::optional<FileError> HistoryStore::ArchiveWithdrawn(int64_t report, int ecr) {
    if (auto error = Exec("BEGIN IMMEDIATE")) return error;
    Insert withdrawn(db_, "closing_withdrawn", {"report", "ecr", "stamp"});
    if (!withdrawn.Row(report, ecr, LocalStamp(std::time(nullptr))))
        return Rollback(Error("the withdrawn zero could not be archived"));
    if (auto error = Exec("COMMIT")) return Rollback(*error);
    return std::nullopt;
}

// Declares these registers' closing of the report due, in a transaction of its own. It first
// numbers any earlier due closing of theirs that is still left. Every register must be in the
// report, or nothing is written.
std::optional<FileError> HistoryStore::ArchiveClosingDue(int64_t report,
                                                         const std::vector<int>& registers) {
    if (auto error = Exec("BEGIN IMMEDIATE")) return error;
    // The register's last zero is over: one it took without its number
    // gets it now, before this one.
    const std::size_t late = lateClosings_.size();
    // On any failure, the late numbers this call added are dropped along with the rollback, so
    // lateClosings_ holds only numbers that were committed.
    const auto failed = [&](FileError error) {
        lateClosings_.resize(late);
        return Rollback(std::move(error));
    };
    if (auto error = NumberLeftOver(&registers)) return failed(*error);
    {
        SqliteStatement known(db_,
                              "SELECT count(*) FROM report_ecr WHERE report = $1 AND ecr = $2");
        for (int ecr : registers) {
            known.Bind(1, report);
            known.Bind(2, int64_t{ecr});
            const bool found = known.Step() == SQLITE_ROW && known.Integer(0) > 0;
            known.Reset();
            if (!found)
                return failed(FileError{path_, 0,
                                        "register " + std::to_string(ecr) + " is not in report " +
                                            std::to_string(report)});
        }
    }
    // All registers of one declaration share this stamp, and NumberLeftOver measures their age by
    // it.
    const std::string stamp = LocalStamp(std::time(nullptr));
    Insert due(db_, "closing_due", {"report", "ecr", "stamp"});
    for (int ecr : registers)
        if (!due.Row(report, ecr, stamp)) return failed(Error("the closing could not be archived"));
    if (auto error = Exec("COMMIT")) return failed(*error);
    return std::nullopt;
}

// Numbers one register's closing of an already archived report and returns that number. front()
// exists because InsertClosings, given one register, returns exactly one entry on success.
std::variant<int64_t, FileError> HistoryStore::ArchiveZeroed(int64_t report, int ecr) {
    if (auto error = Exec("BEGIN IMMEDIATE")) return *error;
    const std::vector<int> registers{ecr};
    auto numbers = InsertClosings(report, &registers);
    if (auto* error = std::get_if<FileError>(&numbers)) return *Rollback(*error);
    if (auto error = MarkAuditLog()) return *Rollback(*error);
    if (auto error = Exec("COMMIT")) return *Rollback(*error);
    return std::get<std::vector<ClosingNumber>>(numbers).front().Closing;
}

// Closes every register of an already archived report, numbering each, with the audit mark in the
// same commit.
std::variant<std::vector<ClosingNumber>, FileError> HistoryStore::ArchiveClosing(int64_t report) {
    if (auto error = Exec("BEGIN IMMEDIATE")) return *error;
    auto numbers = InsertClosings(report);
    if (auto* error = std::get_if<FileError>(&numbers)) return *Rollback(*error);
    if (auto error = MarkAuditLog()) return *Rollback(*error);
    if (auto error = Exec("COMMIT")) return *Rollback(*error);
    return numbers;
}
