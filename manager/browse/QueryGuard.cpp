#include "browse/QueryGuard.h"

#include "browse/ConditionText.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// Plain functions of a value: nothing that reads files, the clock, the
// schema or chance, nothing that builds large values out of little text.
constexpr std::array<std::string_view, 19> AllowedFunctions = {
    "abs",   "lower", "upper",    "length",  "substr", "trim", "ltrim",
    "rtrim", "round", "coalesce", "ifnull",  "instr",  "like", "glob",
    "min",   "max",   "nullif",   "replace", "typeof"};

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           sqlite3_strnicmp(a.data(), b.data(), static_cast<int>(a.size())) == 0;
}

bool IsAllowedFunction(const char* name) {
    return name != nullptr && std::any_of(AllowedFunctions.begin(), AllowedFunctions.end(),
                                          [&](std::string_view f) { return SameName(f, name); });
}

std::string Text(const char* text) {
    return text == nullptr ? std::string() : text;
}

} // namespace

std::optional<std::string> QueryGuard::Install(sqlite3* db) {
    const struct {
        int option;
        int value;
    } settings[] = {{SQLITE_DBCONFIG_DEFENSIVE, 1},
                    {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
                    {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                    {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                    {SQLITE_DBCONFIG_ENABLE_VIEW, 0}};
    for (const auto& s : settings)
        if (sqlite3_db_config(db, s.option, s.value, nullptr) != SQLITE_OK)
            return Text(sqlite3_errmsg(db));
    // The statement is our frame around the condition: a few hundred bytes
    // of names on top of the condition itself.
    sqlite3_limit(db, SQLITE_LIMIT_SQL_LENGTH, static_cast<int>(MaxConditionLength) + 4096);
    // No value a filter makes needs to be large; replace() nested on itself
    // would otherwise take all the memory there is.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 100000);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    char* error = nullptr;
    if (sqlite3_exec(db, "PRAGMA query_only=1", nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = Text(error);
        sqlite3_free(error);
        return message;
    }
    sqlite3_set_authorizer(db, &QueryGuard::Authorize, this);
    // About every thousand steps of the engine's program: often enough to
    // stop in time, seldom enough to cost nothing.
    sqlite3_progress_handler(db, 1000, &QueryGuard::Progress, this);
    return std::nullopt;
}

void QueryGuard::Reset() {
    refusal_.clear();
    stopped_ = false;
}

void QueryGuard::Arm(std::chrono::milliseconds limit) {
    deadline_ = std::chrono::steady_clock::now() + limit;
    stopped_ = false;
    armed_ = true;
}

int QueryGuard::Refuse(std::string reason) {
    if (refusal_.empty()) refusal_ = ConditionRefusal(reason);
    return SQLITE_DENY;
}

// Views and triggers cannot exist here (switched off, and nothing may be
// created), so what reaches the table is the statement itself or a WITH in it.
int QueryGuard::Authorize(void* self, int action, const char* first, const char* second,
                          const char* database, const char*) {
    auto& guard = *static_cast<QueryGuard*>(self);
    switch (action) {
    case SQLITE_SELECT:
        return SQLITE_OK;
    case SQLITE_READ:
        // A table named without any of its columns comes without its schema.
        if (first != nullptr && SameName(first, guard.tableName_) &&
            (database == nullptr || SameName(database, "temp")))
            return SQLITE_OK;
        return guard.Refuse("it reads " + Text(first) + ", not the article table");
    case SQLITE_FUNCTION:
        if (IsAllowedFunction(second)) return SQLITE_OK;
        return guard.Refuse("the function " + Text(second) + " is not available to it");
    case SQLITE_PRAGMA:
        return guard.Refuse("PRAGMA " + Text(first) + " is not available to it");
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return guard.Refuse("it may not open other database files");
    case SQLITE_RECURSIVE:
        return guard.Refuse("it may not use a recursive WITH");
    default:
        return guard.Refuse("it may only select rows of the article table");
    }
}

int QueryGuard::Progress(void* self) {
    auto& guard = *static_cast<QueryGuard*>(self);
    if (!guard.armed_ || std::chrono::steady_clock::now() < guard.deadline_) return 0;
    guard.stopped_ = true;
    return 1;
}
