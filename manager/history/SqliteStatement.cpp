/*
 * Wraps one owned SQLite statement handle around the prepare, bind, step and column calls, and
 * keeps a cache of persistent statements keyed by their SQL text. A statement that fails to
 * prepare holds nullptr, which Prepared reports, and every later call passes that nullptr on to
 * SQLite. The cache's Get prepares a statement on first use. It resets and unbinds the statement
 * on each later use, so a caller binds every value again before stepping.
 */
#include "history/SqliteStatement.h"

#include <sqlite3.h>

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql, bool persistent) {
    if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                           persistent ? SQLITE_PREPARE_PERSISTENT : 0, &statement_,
                           nullptr) != SQLITE_OK) {
        // On failure SQLite may leave the handle null or set. Finalizing is allowed in both cases,
        // and the nullptr that follows is what marks the failure for Prepared.
        sqlite3_finalize(statement_);
        statement_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(statement_);
}

void SqliteStatement::Bind(int index, int64_t value) {
    sqlite3_bind_int64(statement_, index, value);
}

void SqliteStatement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes before returning, so the view may end as soon
    // as the call returns.
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

void SqliteStatement::BindUncopied(int index, std::string_view text) {
    sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

void SqliteStatement::BindNull(int index) {
    sqlite3_bind_null(statement_, index);
}

void SqliteStatement::BindBlob(int index, std::string_view bytes) {
    sqlite3_bind_blob(statement_, index, bytes.data(), static_cast<int>(bytes.size()),
                      SQLITE_TRANSIENT);
}

int SqliteStatement::Step() {
    return sqlite3_step(statement_);
}

void SqliteStatement::Reset() {
    sqlite3_reset(statement_);
    // Reset alone keeps the old values. Clearing sets every parameter to NULL, so a parameter that
    // is not bound again reads as NULL rather than as the last run's value.
    sqlite3_clear_bindings(statement_);
}

void SqliteStatement::Rewind() {
    sqlite3_reset(statement_);
}

int64_t SqliteStatement::Integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string SqliteStatement::Text(int column) const {
    // The pointer is taken before the size, as SQLite requires, so the size counts the bytes of
    // the form the pointer shows. A NULL or zero-length value gives a null pointer and so an empty
    // string.
    const void* bytes = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size))
                 : std::string();
}

std::string_view SqliteStatement::View(int column) const {
    const void* bytes = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string_view(static_cast<const char*>(bytes), static_cast<std::size_t>(size))
                 : std::string_view();
}

int SqliteStatement::Type(int column) const {
    return sqlite3_column_type(statement_, column);
}

bool SqliteStatement::IsNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

int SqliteStatement::ColumnCount() const {
    return sqlite3_column_count(statement_);
}

SqliteStatement* SqliteStatementCache::Get(const std::string& sql) {
    // operator[] adds an empty slot for SQL not seen before. That empty slot is what sends control
    // into the preparing branch.
    auto& statement = statements_[sql];
    if (!statement) {
        auto made = std::make_unique<SqliteStatement>(db_, sql, true);
        if (!made->Prepared()) {
            // The empty slot is removed, so the map never keeps a null entry and a later Get tries
            // preparing again.
            statements_.erase(sql);
            return nullptr;
        }
        statement = std::move(made);
    } else {
        // A freshly prepared statement is already unbound, so only a reused one needs resetting.
        statement->Reset();
    }
    return statement.get();
}
