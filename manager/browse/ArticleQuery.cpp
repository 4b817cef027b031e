/*
 * Runs the operator's filter on an in-memory SQLite connection whose only table is a virtual table
 * over the article rows. Open makes the connection, and Prepare checks that a row id name is free,
 * registers the table and installs the QueryGuard. Select records the displayed text and checks
 * the sort field and the condition's length and shape. It then builds a statement that selects
 * only row ids. Run compiles it through Compile, steps it under the guard's time limit and keeps
 * the ids that are record numbers. Every failure comes back as a message in the variant.
 */
#include "browse/ArticleQuery.h"

#include "articles/ArticleTable.h"
#include "browse/ArticleRows.h"
#include "browse/ConditionText.h"
#include "browse/QueryGuard.h"

#include <sqlite3.h>

namespace {

using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// Only spaces, tabs, carriage returns and newlines count as blank, and a null pointer counts as
// blank too.
bool IsBlank(const char* text) {
    for (; text != nullptr && *text != '\0'; ++text)
        if (*text != ' ' && *text != '\n' && *text != '\t' && *text != '\r') return false;
    return true;
}

// The statement the condition was compiled into, checked to be the one
// read-only select of row ids that was built around it.
std::variant<Statement, std::string> Compile(sqlite3* db, QueryGuard& guard,
                                             const std::string& sql) {
    sqlite3_stmt* compiled = nullptr;
    const char* tail = nullptr;
    // Reset before compiling, so a refusal recorded by the guard comes from this compile and is
    // preferred over the engine's own message.
    guard.Reset();
    const int result =
        sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()) + 1, &compiled, &tail);
    Statement statement(compiled, &sqlite3_finalize);
    if (result != SQLITE_OK)
        return guard.Refusal().empty() ? std::string(sqlite3_errmsg(db)) : guard.Refusal();
    // A null statement means the text compiled to nothing. A non-blank tail means a second
    // statement followed the first.
    if (statement == nullptr || !IsBlank(tail))
        return ConditionRefusal("text follows the statement");
    if (sqlite3_stmt_readonly(statement.get()) == 0 || sqlite3_column_count(statement.get()) != 1)
        return ConditionRefusal("it would do more than select rows");
    return statement;
}

std::string LimitText(std::chrono::milliseconds limit) {
    // For example, 2000 ms shows as "2 s" and 1500 ms as "1500 ms".
    if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " s";
    return std::to_string(limit.count()) + " ms";
}

// The name the row id can go by: a field of the table may take one of them.
std::string RowIdName(const ArticleTable& table) {
    // The first alias no field uses: a field named rowid makes it _rowid_. With all three taken
    // the result is empty and Prepare refuses the table.
    for (const char* name : {"rowid", "_rowid_", "oid"})
        if (table.File().Header().FieldIndex(name) < 0) return name;
    return {};
}

} // namespace

// Only the text shown on the tab: the statement that runs is built by StatementText.
std::vector<std::string> BrowseQueryLines(std::string_view tableName,
                                          const std::optional<std::string>& condition,
                                          std::string_view orderField) {
    std::vector<std::string> lines{"select * from " + QuoteIdentifier(tableName)};
    if (condition) lines.push_back("where " + *condition);
    lines.push_back("order by");
    lines.push_back(QuoteIdentifier(orderField));
    return lines;
}

std::variant<std::unique_ptr<ArticleQuery>, std::string>
ArticleQuery::Open(const ArticleTable& table, std::string tableName) {
    sqlite3* db = nullptr;
    // NOMUTEX leaves the connection without its own locking, so it must be used from one thread at
    // a time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY |
                      SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_EXRESCODE;
    if (sqlite3_open_v2(":memory:", &db, flags, nullptr) != SQLITE_OK) {
        std::string message = db != nullptr ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return message;
    }
    // Built with new because the constructor is private. If Prepare fails, the unique_ptr's
    // destruction closes the connection.
    std::unique_ptr<ArticleQuery> query(new ArticleQuery(table, std::move(tableName), db));
    if (auto error = query->Prepare()) return *error;
    return query;
}

ArticleQuery::ArticleQuery(const ArticleTable& table, std::string tableName, sqlite3* db)
    : table_(table), tableName_(std::move(tableName)), db_(db),
      guard_(std::make_unique<QueryGuard>(tableName_)), rowId_(RowIdName(table)) {}

ArticleQuery::~ArticleQuery() {
    sqlite3_close_v2(db_);
}

std::optional<std::string> ArticleQuery::Prepare() {
    // Checked before the virtual table is created, since every statement selects by this name.
    if (rowId_.empty())
        return "The fields ROWID, _ROWID_ and OID of the table hide its row numbers";
    if (auto error = CreateArticleRows(db_, table_, tableName_)) return error;
    return guard_->Install(db_);
}

std::variant<std::vector<uint32_t>, std::string>
ArticleQuery::Select(const std::optional<std::string>& condition, std::string_view orderField) {
    // The text is recorded first, so even a refused condition is shown as typed.
    lastText_ = BrowseQueryLines(tableName_, condition, orderField);
    const int field = table_.File().Header().FieldIndex(orderField);
    if (field < 0) return "There is no field " + QuoteIdentifier(orderField) + " to sort by";
    if (condition) {
        if (condition->size() > QueryGuard::MaxConditionLength)
            return "The filter is longer than " + std::to_string(QueryGuard::MaxConditionLength) +
                   " characters";
        if (auto refusal = ConditionShapeRefusal(*condition)) return *refusal;
    }
    return Run(
        StatementText(condition, table_.File().FieldAt(static_cast<std::size_t>(field)).Name));
}

// Only the row ids come out, the grid reads the fields from memory. The
// condition sits in brackets of its own, each part on a line of its own so
// that a "--" comment in it ends where it does; equal values keep file order.
std::string ArticleQuery::StatementText(const std::optional<std::string>& condition,
                                        const std::string& orderField) const {
    std::string sql = "select " + rowId_ + " from " + QuoteIdentifier(tableName_);
    if (condition) sql += "\nwhere (\n" + *condition + "\n)";
    sql += "\norder by " + QuoteIdentifier(orderField) + ", " + rowId_;
    return sql;
}

std::variant<std::vector<uint32_t>, std::string> ArticleQuery::Run(const std::string& sql) {
    auto compiled = Compile(db_, *guard_, sql);
    if (auto* refusal = std::get_if<std::string>(&compiled)) return std::move(*refusal);
    const Statement statement = std::get<Statement>(std::move(compiled));
    std::vector<uint32_t> records;
    // The guard is armed only while stepping, so compiling does not count against the time limit.
    guard_->Arm(limit_);
    int result;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW) {
        const sqlite3_int64 record = sqlite3_column_int64(statement.get(), 0);
        // Ids outside 0 to RecordCount-1 are dropped rather than passed on as record numbers.
        if (record >= 0 && record < table_.RecordCount())
            records.push_back(static_cast<uint32_t>(record));
    }
    guard_->Disarm();
    if (result == SQLITE_DONE) return records;
    // A failed step is told apart as a stop by the guard or as an engine error.
    if (guard_->Stopped()) return StoppedMessage();
    return std::string(sqlite3_errmsg(db_));
}

std::string ArticleQuery::StoppedMessage() const {
    return "The filter took longer than " + LimitText(limit_) + " and was stopped";
}
