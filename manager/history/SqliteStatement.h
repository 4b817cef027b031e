#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// One prepared statement of the history file, finalized when it goes. Binds
// count from 1, columns from 0, as SQLite does.
class SqliteStatement {
  public:
    // `persistent`: kept and run many times, so SQLite keeps it apart from
    // its short-lived memory.
    SqliteStatement(sqlite3* db, std::string_view sql, bool persistent = false);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool Prepared() const { return statement_ != nullptr; }
    void Bind(int index, int64_t value);
    void Bind(int index, std::string_view text);
    void BindBlob(int index, std::string_view bytes);
    void BindNull(int index);
    // The text is not copied: it must stay as it is until the statement has
    // been stepped and bound anew, or finalized.
    void BindUncopied(int index, std::string_view text);
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    // Ready to run again, its values unbound.
    void Reset();
    // Ready to run again, keeping the values bound (a caller that binds
    // every value anyway saves the clearing).
    void Rewind();
    int64_t Integer(int column) const;
    std::string Text(int column) const;
    // The column's text (a blob's bytes) where SQLite keeps it: valid until
    // the statement steps again.
    std::string_view View(int column) const;
    bool IsNull(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int Type(int column) const;
    int ColumnCount() const;

  private:
    sqlite3_stmt* statement_ = nullptr;
};

// Statements prepared once and run again: the history's inserts are the
// same for every closing, and preparing them anew would cost each one.
class SqliteStatementCache {
  public:
    explicit SqliteStatementCache(sqlite3* db) : db_(db) {}
    // The statement of `sql`, rewound and unbound, or nullptr when it does
    // not prepare.
    SqliteStatement* Get(const std::string& sql);

  private:
    sqlite3* db_;
    std::map<std::string, std::unique_ptr<SqliteStatement>> statements_;
};
