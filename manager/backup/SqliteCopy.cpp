#include "backup/SqliteCopy.h"

#include "common/WholeFile.h"

#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

// How long a snapshot waits for a writer that holds the database.
constexpr int BusyTries = 500;
constexpr std::chrono::milliseconds BusyPause{10};

class Database {
  public:
    Database(const std::string& path, int flags) {
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            error_ = db_ ? sqlite3_errmsg(db_) : "cannot be opened";
        }
    }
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

std::variant<std::string, FileError> SnapshotDatabase(const std::string& path) {
    const auto failed = [&](std::string message) { return FileError{path, 0, std::move(message)}; };
    Database source(path, SQLITE_OPEN_READONLY);
    if (!source.Error().empty()) return failed(source.Error());
    std::string scratch = (std::filesystem::temp_directory_path() / "vemo-history-XXXXXX").string();
    const int fd = ::mkstemp(scratch.data());
    if (fd < 0) return failed("no scratch file for its copy");
    ::close(fd);
    std::string problem;
    {
        Database copy(scratch, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        if (!copy.Error().empty()) {
            problem = copy.Error();
        } else if (sqlite3_backup* backup =
                       sqlite3_backup_init(copy.get(), "main", source.get(), "main")) {
            int result = SQLITE_OK;
            for (int tries = 0; tries < BusyTries; ++tries) {
                result = sqlite3_backup_step(backup, -1);
                if (result != SQLITE_BUSY && result != SQLITE_LOCKED) break;
                std::this_thread::sleep_for(BusyPause);
            }
            sqlite3_backup_finish(backup);
            if (result != SQLITE_DONE) problem = sqlite3_errstr(result);
        } else {
            problem = sqlite3_errmsg(copy.get());
        }
    }
    std::variant<std::string, FileError> bytes = failed(problem);
    if (problem.empty()) {
        auto read = ReadWholeFile(scratch);
        if (auto* content = std::get_if<std::string>(&read))
            bytes = std::move(*content);
        else
            bytes = failed("its copy cannot be read");
    }
    std::error_code ignored;
    std::filesystem::remove(scratch, ignored);
    return bytes;
}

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
        if (line != "ok") problems.push_back(line);
    }
    if (result != SQLITE_DONE) problems.push_back(sqlite3_errmsg(db.get()));
    sqlite3_finalize(statement);
    return problems;
}
