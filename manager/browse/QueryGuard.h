#pragma once

#include <chrono>
#include <optional>
#include <string>

struct sqlite3;

// What the operator's condition may do in the engine: select, read the one
// article table, call a few plain functions, and run for a limited time.
// Everything else is refused while the statement is compiled, with the
// reason in the operator's words.
class QueryGuard {
  public:
    explicit QueryGuard(std::string tableName) : tableName_(std::move(tableName)) {}
    QueryGuard(const QueryGuard&) = delete;
    QueryGuard& operator=(const QueryGuard&) = delete;

    // Switches off what a filter never needs, makes the connection read-only
    // and installs the authorizer and the progress handler (which refer to
    // this guard until the connection closes). Call once the table exists.
    // Returns the engine's message when a setting is refused.
    std::optional<std::string> Install(sqlite3* db);

    // Forgets the last refusal and the last stop, before a new statement.
    void Reset();
    // The first thing refused since Reset, or empty.
    const std::string& Refusal() const { return refusal_; }

    // Running a statement: past `limit` the engine is told to stop.
    void Arm(std::chrono::milliseconds limit);
    void Disarm() { armed_ = false; }
    bool Stopped() const { return stopped_; }

    // The longest condition taken, in bytes.
    static constexpr std::size_t MaxConditionLength = 1000;

  private:
    static int Authorize(void* self, int action, const char* first, const char* second,
                         const char* database, const char* trigger);
    static int Progress(void* self);
    int Refuse(std::string reason);

    std::string tableName_;
    std::string refusal_;
    bool armed_ = false;
    bool stopped_ = false;
    std::chrono::steady_clock::time_point deadline_;
};
