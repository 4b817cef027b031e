/*
 * Runs `audit`, which either lists the audit log or, with "verify", checks its hash chain. A
 * listing can be limited by local time with --from and --to and printed as text, CSV or JSON
 * lines. Verify first checks the chain and passes it --newest when given. When the chain holds, it
 * also checks that the log reaches the newest entry recorded in history.sqlite beside it, to catch
 * a log cut short or written anew. It also reports registers with more closings than zero entries.
 * RunAudit parses the words, opens the log in the data folder and hands it to List or Verify.
 */
#include "audit/AuditEntry.h"
#include "audit/AuditLog.h"
#include "cli/ExitCode.h"
#include "cli/FolderCommands.h"
#include "common/CsvText.h"
#include "history/HistoryStore.h"

#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>

namespace {

// Defaults for a listing: text format, no time bounds; newest is "" unless --newest is given.
struct AuditRequest {
    bool verify = false;
    std::string newest;
    std::optional<std::time_t> from;
    std::optional<std::time_t> to;
    std::string format = "text";
};

// The whole text must be an int: "", "1a" and " 1" all give nothing. The callers then check the
// range.
std::optional<int> Number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS], local time. A date alone is its first
// second, or with endOfDay its last.
std::optional<std::time_t> LocalTime(const std::string& text, bool endOfDay) {
    // Only YYYY-MM-DD (10 characters), YYYY-MM-DDTHH:MM (16) or YYYY-MM-DDTHH:MM:SS (19); any
    // other length is refused before an index is read.
    if (text.size() != 10 && text.size() != 16 && text.size() != 19) return std::nullopt;
    if (text[4] != '-' || text[7] != '-') return std::nullopt;
    std::tm local{};
    const auto year = Number(std::string_view(text).substr(0, 4));
    const auto month = Number(std::string_view(text).substr(5, 2));
    const auto day = Number(std::string_view(text).substr(8, 2));
    // Month and day ranges are checked here; the year is only checked to be a number.
    if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    local.tm_year = *year - 1900;
    local.tm_mon = *month - 1;
    local.tm_mday = *day;
    // -1 lets mktime decide whether daylight saving applies to that local time.
    local.tm_isdst = -1;
    if (text.size() == 10) {
        // 23:59:59 makes a --to date take in its whole day; a --from date stays at midnight, since
        // local was zeroed.
        if (endOfDay) {
            local.tm_hour = 23;
            local.tm_min = 59;
            local.tm_sec = 59;
        }
    } else {
        if (text[10] != 'T' || text[13] != ':') return std::nullopt;
        const auto hour = Number(std::string_view(text).substr(11, 2));
        const auto minute = Number(std::string_view(text).substr(14, 2));
        // Seconds are 0 when the form has none.
        std::optional<int> second = 0;
        if (text.size() == 19) {
            if (text[16] != ':') return std::nullopt;
            second = Number(std::string_view(text).substr(17, 2));
        }
        if (!hour || !minute || !second || *hour > 23 || *minute > 59 || *second > 59)
            return std::nullopt;
        local.tm_hour = *hour;
        local.tm_min = *minute;
        local.tm_sec = *second;
    }
    return std::mktime(&local);
}

// "verify" counts only as the first word; every other word must be an option. Verify takes only
// --newest, and a listing takes only --from, --to and --format.
std::optional<std::string> Parse(const std::vector<std::string>& words, AuditRequest& request) {
    std::map<std::string, std::string> options;
    for (std::size_t at = 0; at < words.size(); ++at) {
        std::string word = words[at];
        if (at == 0 && word == "verify") {
            request.verify = true;
            continue;
        }
        // A plain word in any other place is refused.
        if (word.compare(0, 2, "--") != 0) return "unexpected \"" + word + "\"";
        std::string value;
        if (const auto equals = word.find('='); equals != std::string::npos) {
            value = word.substr(equals + 1);
            word.resize(equals);
        } else if (at + 1 < words.size()) {
            value = words[++at];
        }
        const bool known = request.verify
                               ? word == "--newest"
                               : (word == "--from" || word == "--to" || word == "--format");
        if (!known) return word + " is not an option of audit" + (request.verify ? " verify" : "");
        if (value.empty()) return word + " needs a value";
        if (options.contains(word)) return word + " given twice";
        options[word] = value;
    }
    if (options.contains("--newest")) {
        request.newest = options["--newest"];
        // A hash here is exactly 64 lowercase hex digits; capitals are refused.
        if (request.newest.size() != 64 ||
            request.newest.find_first_not_of("0123456789abcdef") != std::string::npos)
            return "--newest: \"" + request.newest + "\" is not a hash (64 hex digits)";
    }
    for (const char* option : {"--from", "--to"}) {
        if (!options.contains(option)) continue;
        // Only --to takes the end of the day, so "--from D --to D" covers all of day D.
        const auto when = LocalTime(options[option], std::string(option) == "--to");
        if (!when)
            return std::string(option) + ": \"" + options[option] +
                   "\" is not YYYY-MM-DD or YYYY-MM-DDTHH:MM[:SS]";
        (std::string(option) == "--from" ? request.from : request.to) = when;
    }
    if (options.contains("--format")) {
        request.format = options["--format"];
        if (request.format != "text" && request.format != "csv" && request.format != "json")
            return "--format: \"" + request.format + "\" is not text, csv or json";
    }
    return std::nullopt;
}

// Fields are separated by two spaces, and "-" stands in when the entry names no register.
std::string TextLine(const AuditEntry& entry) {
    return entry.Time + "  " + entry.User + "@" + entry.Station + "  " + entry.Program + "  " +
           entry.Action + "  " + (entry.Ecr.empty() ? "-" : "ecr " + entry.Ecr) + "  " +
           entry.Details + "\n";
}

int List(const AuditLog& log, const AuditRequest& request, std::FILE* out, std::FILE* err) {
    auto read = log.Read();
    if (const auto* error = std::get_if<FileError>(&read)) {
        std::fprintf(err, "vemo: %s\n", error->Describe().c_str());
        return ExitCode::Usage;
    }
    std::string text;
    // Only CSV gets a header row; text and JSON have none.
    if (request.format == "csv")
        AppendCsvRow(text, {"time", "user", "program", "action", "ecr", "details"});
    for (const AuditEntry& entry : std::get<std::vector<AuditEntry>>(read)) {
        const auto when = entry.When();
        // When a bound is given, an entry whose time cannot be read is left out; with no bounds it
        // is kept.
        if ((request.from || request.to) && !when) continue;
        // Both bounds are inclusive.
        if (request.from && *when < *request.from) continue;
        if (request.to && *when > *request.to) continue;
        if (request.format == "csv")
            AppendCsvRow(text, {entry.Time, entry.User, entry.Program, entry.Action, entry.Ecr,
                                entry.Details});
        else if (request.format == "json")
            text += entry.StoredLine() + "\n";
        else
            text += TextLine(entry);
    }
    // Everything is written at once after the whole log is read; no match still succeeds with
    // empty output.
    std::fwrite(text.data(), 1, text.size(), out);
    return ExitCode::Success;
}

// The newest audit entry that the sales history beside the log recorded;
// nothing when there is no history or it recorded none. A history that
// cannot be read is said, and the chain is checked without it.
std::optional<AuditMark> RecordedMark(const std::string& dataFolder, std::FILE* err) {
    // The file name is appended directly, so dataFolder must already end in a separator.
    const std::string path = dataFolder + "history.sqlite";
    if (!std::filesystem::exists(path)) return std::nullopt;
    auto opened = HistoryStore::Open(path, HistoryStore::Mode::Read);
    if (const auto* error = std::get_if<FileError>(&opened)) {
        std::fprintf(err, "vemo: %s: the log is checked without it\n", error->Describe().c_str());
        return std::nullopt;
    }
    // The store is a temporary here and is closed at the end of this statement.
    auto mark = std::get<std::unique_ptr<HistoryStore>>(opened)->NewestAuditMark();
    if (const auto* error = std::get_if<FileError>(&mark)) {
        std::fprintf(err, "vemo: %s: the log is checked without it\n", error->Describe().c_str());
        return std::nullopt;
    }
    return std::get<std::optional<AuditMark>>(mark);
}

// Every closing the sales history holds was a zero, and every zero is in
// the log: a register with more closings than zero entries lost some (a log
// written anew without them). The registers that do, as "register 2: 3
// closings, 2 zero entries"; empty when none.
std::vector<std::string> ClosingsWithoutZero(const AuditLog& log, const std::string& dataFolder) {
    // Any failure to open or read either side gives an empty list, so this check never fails
    // verification.
    std::vector<std::string> missing;
    const std::string path = dataFolder + "history.sqlite";
    if (!std::filesystem::exists(path)) return missing;
    auto opened = HistoryStore::Open(path, HistoryStore::Mode::Read);
    if (!std::holds_alternative<std::unique_ptr<HistoryStore>>(opened)) return missing;
    auto rows = std::get<std::unique_ptr<HistoryStore>>(opened)->Run(
        "SELECT ecr, count(*) FROM closing GROUP BY ecr ORDER BY ecr", {});
    if (!std::holds_alternative<ResultRows>(rows)) return missing;
    auto entries = log.Read();
    if (!std::holds_alternative<std::vector<AuditEntry>>(entries)) return missing;
    std::map<std::string, long long> zeroes;
    // Only zero entries that did zero count: details that say "not zeroed" or start with "zeroed,
    // but" are left out.
    for (const AuditEntry& entry : std::get<std::vector<AuditEntry>>(entries))
        if (entry.Action == AuditAction::Zero &&
            entry.Details.find("not zeroed") == std::string::npos &&
            !entry.Details.starts_with("zeroed, but"))
            ++zeroes[entry.Ecr];
    for (const auto& row : std::get<ResultRows>(rows)) {
        // Rows that are short or hold NULL are skipped.
        if (row.size() < 2 || !row[0] || !row[1]) continue;
        const long long closings = std::atoll(row[1]->c_str());
        // A register with closings but no zero entry in the log counts as 0.
        const long long found = zeroes[*row[0]];
        // For example, 3 closings against 2 zero entries gives "register 2: 3 closings in the
        // sales history, 2 zero entries in the log".
        if (closings > found)
            missing.push_back("register " + *row[0] + ": " + std::to_string(closings) +
                              (closings == 1 ? " closing" : " closings") +
                              " in the sales history, " + std::to_string(found) +
                              (found == 1 ? " zero entry" : " zero entries") + " in the log");
    }
    return missing;
}

int Verify(const AuditLog& log, const AuditRequest& request, const std::string& dataFolder,
           std::FILE* out, std::FILE* err) {
    // The first check passes --newest, which is "" when not given; a log that cannot be read gives
    // Usage.
    auto checked = log.Verify(request.newest);
    if (const auto* error = std::get_if<FileError>(&checked)) {
        std::fprintf(err, "vemo: %s\n", error->Describe().c_str());
        return ExitCode::Usage;
    }
    const auto& verdict = std::get<AuditVerdict>(checked);
    // The chain holds: it must also reach the newest entry the sales
    // history recorded, which a log cut short (or written anew) does not.
    const auto mark = verdict.Holds ? RecordedMark(dataFolder, err) : std::nullopt;
    if (mark) {
        // A second check with the recorded hash asks whether the log reaches the entry the history
        // saw.
        auto again = log.Verify(mark->Hash);
        const auto* reached = std::get_if<AuditVerdict>(&again);
        // A read error in this second check gets no message of its own; only a failed verdict
        // fails here.
        if (reached && !reached->Holds) {
            // Fewer entries than the mark counts means the log ends early; as many or more means
            // it was rewritten without that entry.
            const bool shorter = reached->Entries < static_cast<std::size_t>(mark->Entries);
            std::fprintf(err,
                         "vemo: %s: %s entry %lld (%s, hash %s) that the sales history recorded "
                         "on %s; the log holds %zu %s\n",
                         log.Path().c_str(),
                         shorter ? "cut short: it ends before" : "written anew: it lacks",
                         static_cast<long long>(mark->Entries), mark->EntryTime.c_str(),
                         mark->Hash.c_str(), mark->Recorded.c_str(), reached->Entries,
                         reached->Entries == 1 ? "entry" : "entries");
            return ExitCode::Failed;
        }
    }
    // Torn lines are reported even when the chain holds.
    if (!verdict.TornLines.empty())
        std::fprintf(err, "vemo: %s: %s\n", log.Path().c_str(), DescribeTorn(verdict).c_str());
    if (!verdict.Holds) {
        std::fprintf(err, "vemo: %s: %s\n", log.Path().c_str(), DescribeBreak(verdict).c_str());
        return ExitCode::Failed;
    }
    // Said, not failed: a history brought from elsewhere (a merge, a copy)
    // may hold closings this log never saw.
    for (const std::string& problem : ClosingsWithoutZero(log, dataFolder))
        std::fprintf(err, "vemo: %s: zero entries missing: %s\n", log.Path().c_str(),
                     problem.c_str());
    // The summary goes to out, and every problem above went to err.
    std::fprintf(out, "%s: %zu %s, the chain holds; newest %s\n", log.Path().c_str(),
                 verdict.Entries, verdict.Entries == 1 ? "entry" : "entries",
                 verdict.NewestHash.c_str());
    if (mark)
        std::fprintf(out, "it reaches entry %lld that the sales history recorded on %s\n",
                     static_cast<long long>(mark->Entries), mark->Recorded.c_str());
    return ExitCode::Success;
}

} // namespace

int RunAudit(const std::vector<std::string>& words, const std::string& dataFolder, std::FILE* out,
             std::FILE* err) {
    AuditRequest request;
    // A parse error prints the reason and the usage of audit, and exits with Usage.
    if (auto problem = Parse(words, request)) {
        std::fprintf(err, "vemo: %s\nusage: %s\n", problem->c_str(),
                     FolderCommandUsage("audit").c_str());
        return ExitCode::Usage;
    }
    // The log lives in the data folder under AuditLog::FileName; dataFolder must end in a
    // separator, as in RecordedMark.
    const AuditLog log(dataFolder + AuditLog::FileName);
    return request.verify ? Verify(log, request, dataFolder, out, err)
                          : List(log, request, out, err);
}
