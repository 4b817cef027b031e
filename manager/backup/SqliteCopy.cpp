/*
 * Runs SQLite's own integrity check on a database file opened read-only and returns each problem
 * line it reports. A failure to open or prepare yields a single message. The local Database class
 * opens the file and always closes its handle when it goes out of scope.
 */
#include "backup/SqliteCopy.h"

#include "common/WholeFile.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

class Database {
  public:
    Database(const std::string& path, int flags) {
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            // sqlite3_open_v2 usually hands back a handle even when it fails, and that handle
            // carries the reason. The handle is null only when SQLite could not allocate one, so
            // the fixed text is used then.
            error_ = db_ ? sqlite3_errmsg(db_) : "cannot be opened";
        }
    }
    // Closing happens even after a failed open, because the failed handle still has to be
    // released. sqlite3_close accepts a null handle.
    ~Database() { sqlite3_close(db_); }
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    sqlite3* get() const { return db_; }
    const std::string& Error() const { return error_; }

  private:
    sqlite3* db_ = nullptr;
    std::string error_;
};

} // namespace

std::vector<std::string> CheckDatabase(const std::string& path) {
    Database db(path, SQLITE_OPEN_READONLY);
    if (!db.Error().empty()) return {db.Error()};
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db.get(), "PRAGMA integrity_check", -1, &statement, nullptr) !=
        SQLITE_OK)
        return {sqlite3_errmsg(db.get())};
    std::vector<std::string> problems;
    int result = SQLITE_OK;
    while ((result = sqlite3_step(statement)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const std::string line = text ? text : "";
        // A clean database gives a single row reading "ok". Any other row describes one problem.
        if (line != "ok") problems.push_back(line);
    }
    // A step that ends in an error instead of SQLITE_DONE adds the connection's message, so a
    // check cut short never reads as clean.
    if (result != SQLITE_DONE) problems.push_back(sqlite3_errmsg(db.get()));
    sqlite3_finalize(statement);
    return problems;
}
