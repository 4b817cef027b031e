/*
 * Parses and runs `vemo history` and `vemo sync`. IsHistoryCommand picks these two out of the full
 * argument list. RunHistoryCommand splits the words into a command, positional words and options,
 * then hands them to a Command whose Run chooses among a query, one saved closing's text, a
 * journal import or a sync. Each path refuses options it does not take and checks its own values
 * before opening its source through OpenSource: a PostgreSQL server for a postgres URL, otherwise
 * a file named by --db or history.sqlite in the data folder. Argument errors print Usage and give
 * exit status 2, and failures of the history or server give 1. A sync ends by lifting the
 * station's next closing numbers above those the server holds.
 */
#include "cli/HistoryCommand.h"

#include "cli/ExitCode.h"
#include "history/HistoryOutput.h"
#include "history/HistoryStore.h"
#include "history/PeriodKeys.h"
#include "history/SavedClosing.h"
#include "history/ServerHistory.h"
#include "startup/DataFolder.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace {

// Printed after every argument error, and before Help under --help. It also covers sync, which
// this same parser handles.
const char Usage[] =
    "usage: vemo [--data DIR] history KIND [--from DATE] [--to DATE] [--by day|week|month|year]\n"
    "            [--ecr N[,N...]] [--format text|csv|json] [--db URL] [--station NAME]\n"
    "            [--top N | --bottom N] [--compare]\n"
    "       vemo [--data DIR] history closing N --ecr E [--db URL] [--station NAME]\n"
    "       vemo [--data DIR] history import --journal FILE [--decimals D]\n"
    "       vemo [--data DIR] sync --to postgresql://...\n";

// Starts with "\n" so a blank line separates it from Usage when both are printed for --help.
const char Help[] = "\n"
                    "Answers from the sales history: the closings (zeroed reports) and the\n"
                    "bookings of the sales journal that the station keeps in history.sqlite in\n"
                    "its data folder, or a chain's PostgreSQL server.\n"
                    "\n"
                    "  KIND             totals | tenders | departments | plu | cashiers | hours\n"
                    "                   (the figures of the closings) | articles (the sales\n"
                    "                   journal's bookings, less voids) | closings (one row per\n"
                    "                   closing of each register) | bookings (the\n"
                    "                   journal's bookings by hour, less voids: what sold\n"
                    "                   before any closing)\n"
                    "  --from DATE      first day, as 2026-12-13 (default: the last day)\n"
                    "  --to DATE        last day, included (default: today)\n"
                    "  --by PERIOD      one row per day, week (ISO, 2026-W50), month or year;\n"
                    "                   without it one row for the whole time asked\n"
                    "  --ecr N[,N...]   one row per register named; without it, the shop\n"
                    "  --format FORM    text (columns), csv (a header row, \",\" between fields,\n"
                    "                   \".\" as decimal mark) or json (an array of objects)\n"
                    "  --db URL         another history: a file, or postgresql://... for a\n"
                    "                   chain's server (default: history.sqlite in the data\n"
                    "                   folder)\n"
                    "  --station NAME   on a server, one station only, by its label or identity\n"
                    "                   (default: each apart)\n"
                    "  --top N          the N rows of largest amount (net, or total) of\n"
                    "                   each period, station and register, largest first\n"
                    "  --bottom N       articles: the N worst sold of those sold at all, of\n"
                    "                   each period, station and register\n"
                    "  --compare        each row also with the same figures of the period\n"
                    "                   before: with --by the day, week, month or year before\n"
                    "                   the row's, cut alike; without it the span moved back\n"
                    "                   by its own length. Columns prev_FIGURE for each\n"
                    "                   figure, change_net (or change_amount) and its _pct\n"
                    "\n"
                    "history closing N --ecr E writes closing N of register E as its report\n"
                    "text, byte for byte as the report read it (its text form, also where it\n"
                    "was saved as CSV); a register the report shows but that zero did not\n"
                    "close is named on standard error. history import adds the sales and\n"
                    "voids of a sales journal that the history does not hold yet.\n"
                    "sync --to URL sends the server what it does not hold yet of this station.\n"
                    "\n"
                    "Exit status: 0 done, 1 the history or the server failed or has no such\n"
                    "closing (the reason on standard error), 2 bad arguments.\n";

// The result of Split. The command is the first word that is neither an option nor an option's
// value. Later positional words go to words in order, and options maps each option given to its
// value, with "" for a flag.
struct Arguments {
    std::string command; // "history" or "sync"
    std::vector<std::string> words;
    std::map<std::string, std::string> options;
    bool help = false;
};

// Options that stand alone, without a value.
const char* const Flags[] = {"--compare"};

// Each of these takes the next word as its value, whatever that word looks like. --data and
// --capture are listed because vemo's global options reach this parser too, in front of the
// command.
const char* const ValueOptions[] = {"--data",     "--capture", "--from",  "--to",      "--by",
                                    "--ecr",      "--format",  "--db",    "--station", "--journal",
                                    "--decimals", "--top",     "--bottom"};

// A linear search. A "--" word found neither here nor in Flags is refused by Split as unknown.
bool TakesValue(const std::string& word) {
    for (const char* option : ValueOptions)
        if (word == option) return true;
    return false;
}

// Example: ["--data","/st","history","totals","--by","month"] gives command "history", words
// ["totals"] and options {--by: month, --data: /st}. Words that do not start with "--", apart from
// -h, are positional.
std::optional<Arguments> Split(const std::vector<std::string>& args, std::string& error) {
    Arguments parsed;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        // --help only sets a mark and parsing goes on, so an unknown or repeated option later in
        // the list still yields an error.
        if (word == "--help" || word == "-h") {
            parsed.help = true;
        } else if (std::find(std::begin(Flags), std::end(Flags), word) != std::end(Flags)) {
            // A repeated option is an error rather than letting the last value win, and the same
            // holds for value options below.
            if (parsed.options.count(word)) {
                error = word + " given twice";
                return std::nullopt;
            }
            parsed.options[word] = "";
        } else if (word.rfind("--", 0) == 0) {
            if (!TakesValue(word)) {
                error = "unknown option " + word;
                return std::nullopt;
            }
            // A value option as the last word has nothing to take.
            if (i + 1 >= args.size()) {
                error = word + " needs a value";
                return std::nullopt;
            }
            if (parsed.options.count(word)) {
                error = word + " given twice";
                return std::nullopt;
            }
            // The pre-increment consumes the value word, so the loop resumes after it.
            parsed.options[word] = args[++i];
        } else if (parsed.command.empty()) {
            parsed.command = word;
        } else {
            parsed.words.push_back(word);
        }
    }
    return parsed;
}

// Every comma-separated piece must be a whole number from 1 to 8 with no repeats, or the whole
// list is refused. For example, "1,3" gives [1,3], while "", "3,", "1,,3", "2,2", "9" and "1x" all
// give nullopt.
std::optional<std::vector<int>> EcrList(const std::string& text) {
    std::vector<int> ecrs;
    std::size_t at = 0;
    // The condition is <= rather than < so that the piece after the last comma is parsed too. An
    // empty trailing piece therefore fails instead of being dropped.
    while (at <= text.size()) {
        // find returns npos when there is no further comma, and min turns that into the end of the
        // text.
        const std::size_t comma = std::min(text.find(',', at), text.size());
        int ecr = 0;
        // from_chars must stop exactly at the comma, so trailing characters such as the x in "1x"
        // are rejected.
        const auto [end, problem] = std::from_chars(text.data() + at, text.data() + comma, ecr);
        if (problem != std::errc() || end != text.data() + comma || ecr < 1 || ecr > 8)
            return std::nullopt;
        for (int known : ecrs)
            if (known == ecr) return std::nullopt;
        ecrs.push_back(ecr);
        // This steps past the comma. After the last piece, at becomes size+1, which ends the loop.
        at = comma + 1;
    }
    return ecrs;
}

std::string Today() {
    // The first ten characters of the local stamp serve as today's date. Query passes them through
    // IsIsoDate like a date the user gave.
    return LocalStamp(std::time(nullptr)).substr(0, 10);
}

bool IsServerUrl(const std::string& url) {
    // Both URL schemes are accepted; any other text passed to --db is treated as a file.
    return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0;
}

// Holds a reference to the parsed Arguments, so the Arguments must outlive the Command.
// RunHistoryCommand guarantees this by running a temporary within one expression.
class Command {
  public:
    Command(const Arguments& args, std::string programDir, std::FILE* out, std::FILE* err)
        : args_(args), programDir_(std::move(programDir)), out_(out), err_(err) {}

    // sync takes no KIND. For history, the first word picks closing or import, and anything else
    // is checked as a query KIND inside Query.
    int Run() {
        if (args_.command == "sync") return Sync();
        if (args_.words.empty()) return UsageError("history needs a KIND");
        const std::string& kind = args_.words[0];
        if (kind == "closing") return Closing();
        if (kind == "import") return Import();
        return Query();
    }

  private:
    // Returns the fallback only when the option is absent. A flag, or a value given as "", comes
    // back as "", and Has tells those cases apart.
    std::string Option(const std::string& name, const std::string& otherwise = "") const {
        const auto found = args_.options.find(name);
        return found == args_.options.end() ? otherwise : found->second;
    }
    bool Has(const std::string& name) const { return args_.options.count(name) != 0; }

    // Prints the message and the full Usage, and returns exit status 2.
    int UsageError(const std::string& text) {
        std::fprintf(err_, "vemo: %s\n%s", text.c_str(), Usage);
        return ExitCode::Usage;
    }
    // Prints the message without Usage, for a history or server that failed rather than a bad
    // argument, and returns exit status 1.
    int Failure(const std::string& text) {
        std::fprintf(err_, "vemo: %s\n", text.c_str());
        return ExitCode::Failed;
    }
    // Options that the command does not take are refused, not ignored.
    std::optional<int> OnlyOptions(std::initializer_list<const char*> allowed) {
        // --data and --capture always pass because they belong to every vemo command. The map is
        // sorted, so the alphabetically first stray option is named, for example "--top does not
        // go with history closing".
        for (const auto& [name, value] : args_.options) {
            bool known = name == "--data" || name == "--capture";
            for (const char* option : allowed)
                known = known || name == option;
            if (!known)
                return UsageError(name + " does not go with " + args_.command +
                                  (args_.words.empty() ? "" : " " + args_.words[0]));
        }
        return std::nullopt;
    }

    // The station's file in its data folder. A reader needs the folder only
    // to read (a sync may run as another user); a folder that cannot be had
    // is an error, never the current directory's file instead.
    struct LocalPath {
        // Holds the file path, or an empty path with the reason in error.
        std::string path;
        std::string error;
    };
    // When the folders resolve, the result is the data folder plus "history.sqlite". If they do
    // not, a reader whose --data names an existing directory still gets that folder's file:
    // "/srv/st" becomes "/srv/st/history.sqlite", and a trailing '/' is not doubled.
    LocalPath LocalFile(HistoryStore::Mode mode) const {
        const DataFolders folders = ResolveDataFolders(programDir_, Option("--data"));
        if (folders.error.empty()) return {folders.data + "history.sqlite", {}};
        const std::string requested = Option("--data");
        struct stat info {};
        if (mode == HistoryStore::Mode::Read && !requested.empty() &&
            ::stat(requested.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            return {requested + (requested.back() == '/' ? "" : "/") + "history.sqlite", {}};
        // Write mode, or a --data that is not a directory, returns the resolution error instead of
        // falling back to a relative path.
        return {{}, folders.error};
    }

    // The history asked for: the station's file, another file, or a server.
    std::variant<std::unique_ptr<HistorySource>, std::string> OpenSource(HistoryStore::Mode mode) {
        // A postgres URL opens a server. Otherwise a "file:" prefix is stripped, so
        // "file:/tmp/h.sqlite" becomes "/tmp/h.sqlite", and any other text is used as a path.
        const std::string url = Option("--db");
        if (IsServerUrl(url)) {
            auto server = ServerHistory::Connect(url);
            if (auto* error = std::get_if<std::string>(&server)) return *error;
            // The server is moved into the shared base pointer, so callers use a server and a file
            // through the same HistorySource.
            return std::unique_ptr<HistorySource>(
                std::move(std::get<std::unique_ptr<ServerHistory>>(server)));
        }
        std::string path = url.rfind("file:", 0) == 0 ? url.substr(5) : url;
        // With no --db at all, the station's own file from LocalFile is used.
        if (url.empty()) {
            const LocalPath local = LocalFile(mode);
            if (!local.error.empty()) return local.error;
            path = local.path;
        }
        // The host name from StationNameForNewFile goes to HistoryStore::Open as its third
        // argument. A FileError comes back as its description.
        auto store = HistoryStore::Open(path, mode, StationNameForNewFile());
        if (auto* error = std::get_if<FileError>(&store)) return error->Describe();
        return std::unique_ptr<HistorySource>(
            std::move(std::get<std::unique_ptr<HistoryStore>>(store)));
    }

    static std::string StationNameForNewFile() {
        // The buffer starts zeroed and gethostname is given one byte less than its size, so the
        // name always ends in a zero even when it is cut short.
        char name[256] = {};
        // When gethostname fails or returns an empty name, "station" is used instead.
        if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "station";
        return name;
    }

    // Every argument is checked before OpenSource, so a bad argument never opens or connects to a
    // history.
    int Query() {
        if (auto refused = OnlyOptions({"--from", "--to", "--by", "--ecr", "--format", "--db",
                                        "--station", "--top", "--bottom", "--compare"}))
            return *refused;
        HistoryQuery query;
        const auto kind = HistoryKindFromWord(args_.words[0]);
        if (!kind) return UsageError("unknown KIND " + args_.words[0]);
        // A query takes exactly one KIND; a second positional word is refused.
        if (args_.words.size() > 1) return UsageError("unexpected " + args_.words[1]);
        query.Kind = *kind;
        // Up to today unless told; a period that ends earlier is that day
        // alone unless it says where it starts.
        query.To = Option("--to", Today());
        // With no dates the query covers today alone, and with only --to 2026-12-01 it covers that
        // day alone. With only --from it covers from that day through today.
        query.From = Option("--from", query.To);
        for (const std::string* date : {&query.From, &query.To})
            if (!IsIsoDate(*date)) return UsageError("not a date: " + *date + " (as 2026-12-13)");
        // Dates that passed IsIsoDate sort as text in date order, so string comparison orders them
        // correctly.
        if (query.From > query.To) return UsageError("--from is after --to");
        if (Has("--by")) {
            const auto by = HistoryGroupingFromWord(Option("--by"));
            if (!by) return UsageError("--by takes day, week, month or year");
            query.By = *by;
        }
        if (Has("--ecr")) {
            const auto ecrs = EcrList(Option("--ecr"));
            if (!ecrs) return UsageError("--ecr takes registers 1 to 8, as 1,3");
            query.Ecrs = *ecrs;
        }
        const std::string format = Option("--format", "text");
        if (format != "text" && format != "csv" && format != "json")
            return UsageError("--format takes text, csv or json");
        query.Station = Option("--station");
        if (Has("--top") && Has("--bottom")) return UsageError("--top or --bottom, not both");
        // --top and --bottom both parse into query.Top, and the Bottom mark set below tells them
        // apart. Values such as "0", "-2" or "5x" are refused.
        for (const char* option : {"--top", "--bottom"}) {
            if (!Has(option)) continue;
            const std::string rows = Option(option);
            const auto [end, problem] =
                std::from_chars(rows.data(), rows.data() + rows.size(), query.Top);
            if (problem != std::errc() || end != rows.data() + rows.size() || query.Top < 1)
                return UsageError(std::string(option) + " takes a number of rows, 1 or more");
        }
        if (Has("--bottom")) {
            if (query.Kind != HistoryKind::Articles)
                return UsageError("--bottom goes with articles");
            query.Bottom = true;
        }
        if (Has("--compare")) {
            if (query.Kind == HistoryKind::Closings)
                return UsageError("--compare does not go with closings");
            query.Compare = true;
        }
        // Queries open the history read-only, which also allows LocalFile's fallback to a --data
        // directory.
        auto source = OpenSource(HistoryStore::Mode::Read);
        if (auto* error = std::get_if<std::string>(&source)) return Failure(*error);
        auto& history = *std::get<std::unique_ptr<HistorySource>>(source);
        // Whether a source holds several stations is known only once it is open, so this check
        // comes after OpenSource.
        if (!query.Station.empty() && !history.HoldsStations())
            return UsageError("--station goes with a server's --db postgresql://...");
        // Printed as it is read: a year by day begins at once.
        HistoryWriter writer(format == "csv"    ? HistoryFormat::Csv
                             : format == "json" ? HistoryFormat::Json
                                                : HistoryFormat::Text,
                             [&](const std::string& text) {
                                 std::fwrite(text.data(), 1, text.size(), out_);
                                 std::fflush(out_);
                             });
        // Parts go to the writer as they are produced. On an error the parts already printed stay
        // on standard output, and End is skipped.
        if (auto error = RunHistoryQueryInParts(
                history, query, [&](const HistoryTable& part) { writer.Write(part); }))
            return Failure(*error);
        // End runs only after every part has been written without error.
        writer.End();
        return ExitCode::Success;
    }

    // For example, "history closing 12 --ecr 3". The number must be a whole integer of at least 1,
    // and exactly one register must be named.
    int Closing() {
        if (auto refused = OnlyOptions({"--ecr", "--db", "--station"})) return *refused;
        if (args_.words.size() != 2) return UsageError("history closing needs its number N");
        int64_t number = 0;
        const std::string& text = args_.words[1];
        const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (problem != std::errc() || end != text.data() + text.size() || number < 1)
            return UsageError("not a closing number: " + text);
        // This runs even without --ecr: Option gives "", which EcrList refuses. Either case then
        // reports the same one-register error.
        const auto ecrs = EcrList(Option("--ecr"));
        if (!Has("--ecr") || !ecrs || ecrs->size() != 1)
            return UsageError("history closing needs one register: --ecr E");
        const int ecr = ecrs->front();
        auto source = OpenSource(HistoryStore::Mode::Read);
        if (auto* error = std::get_if<std::string>(&source)) return Failure(*error);
        auto& history = *std::get<std::unique_ptr<HistorySource>>(source);
        // A server holds many stations, so a closing number with a register does not identify one
        // closing there without --station.
        if (history.HoldsStations() && Option("--station").empty())
            return UsageError("on a server, name the station: --station NAME");
        auto read = FindSavedClosing(history, ecr, number, Option("--station"));
        if (auto* error = std::get_if<std::string>(&read)) return Failure(*error);
        const auto& found = std::get<std::optional<SavedClosing>>(read);
        // No match is a failure with exit status 1, not a usage error.
        if (!found) return Failure("register " + std::to_string(ecr) + " has no closing " + text);
        // A station restored without the server's numbers may have given a
        // number again in its new incarnation: the latest is printed, and
        // the others said.
        for (const std::string& other : found->OtherStamps)
            std::fprintf(err_,
                         "vemo: register %d was given closing %s more than once (a restored "
                         "station); printed is the one of %s, another is of %s\n",
                         ecr, text.c_str(), found->Stamp.c_str(), other.c_str());
        // The saved report shows every register it was read from; one that
        // this zero did not close (withdrawn, or not on line) is in a later
        // closing of its own, and must not be counted twice.
        if (!found->Unclosed.empty())
            std::fprintf(err_,
                         "vemo: the saved report also shows register %s, which this zero did "
                         "not close: those figures belong to a later closing of that register\n",
                         found->Unclosed.c_str());
        // The saved text is written exactly as stored, with no newline added.
        std::fwrite(found->Text.data(), 1, found->Text.size(), out_);
        return ExitCode::Success;
    }

    // The amounts are read with D decimals, 2 unless --decimals gives 0 to 3.
    int Import() {
        if (auto refused = OnlyOptions({"--journal", "--decimals", "--db"})) return *refused;
        if (!Has("--journal")) return UsageError("history import needs --journal FILE");
        int decimals = 2;
        const std::string decimalsText = Option("--decimals", "2");
        const auto [end, problem] = std::from_chars(
            decimalsText.data(), decimalsText.data() + decimalsText.size(), decimals);
        if (problem != std::errc() || end != decimalsText.data() + decimalsText.size() ||
            decimals < 0 || decimals > 3)
            return UsageError("--decimals takes 0 to 3");
        // This is checked before opening, so OpenSource can only return a HistoryStore here, which
        // makes the static_cast below valid.
        if (IsServerUrl(Option("--db"))) return UsageError("a journal goes into a station's file");
        // Write mode rules out LocalFile's fallback to an unresolved --data directory.
        auto source = OpenSource(HistoryStore::Mode::Write);
        if (auto* error = std::get_if<std::string>(&source)) return Failure(*error);
        auto& store = static_cast<HistoryStore&>(*std::get<std::unique_ptr<HistorySource>>(source));
        auto imported = store.ImportJournal(Option("--journal"), nullptr, decimals);
        if (auto* error = std::get_if<FileError>(&imported)) return Failure(error->Describe());
        std::fprintf(out_, "%lld bookings added\n",
                     static_cast<long long>(std::get<JournalImport>(imported).Bookings));
        return ExitCode::Success;
    }

    int Sync() {
        // In sync, --to is the server URL, not a date. Split keeps a single --to option for both
        // commands.
        if (auto refused = OnlyOptions({"--to", "--db"})) return *refused;
        if (!args_.words.empty()) return UsageError("unexpected " + args_.words[0]);
        const std::string url = Option("--to");
        if (!IsServerUrl(url)) return UsageError("sync needs --to postgresql://...");
        // --db may name another file but never a server, which guarantees the HistoryStore cast
        // below.
        if (IsServerUrl(Option("--db"))) return UsageError("sync sends a station's file");
        auto source = OpenSource(HistoryStore::Mode::Read);
        if (auto* error = std::get_if<std::string>(&source)) return Failure(*error);
        auto& store = static_cast<HistoryStore&>(*std::get<std::unique_ptr<HistorySource>>(source));
        auto connected = ServerHistory::Connect(url, ServerHistory::Create::IfEmpty);
        if (auto* error = std::get_if<std::string>(&connected)) return Failure(*error);
        ServerHistory& server = *std::get<std::unique_ptr<ServerHistory>>(connected);
        // On success Upload returns the number of rows sent, which is printed before the closing
        // numbers are adjusted.
        auto sent = server.Upload(store);
        if (auto* error = std::get_if<std::string>(&sent)) return Failure(*error);
        std::fprintf(out_, "%lld rows sent\n", static_cast<long long>(std::get<int64_t>(sent)));
        // The command's exit status is whatever RaiseClosingNumbers returns, so an upload that
        // succeeded can still end with status 1.
        return RaiseClosingNumbers(server, store);
    }

    // A station restored from a backup knows only the closing numbers the
    // backup held; the server knows those given since. The next closings go
    // above them, so that no number is given twice.
    int RaiseClosingNumbers(ServerHistory& server, HistoryStore& store) {
        // Example: the server holds register 2 at 57 and the local file holds it at 40, so
        // above[2] becomes 57 and the printed next number is 58. A register the server holds and
        // the file lacks is taken as well. Registers where the file is equal or higher are left
        // out.
        auto given = server.HighestClosings(store.StationId());
        if (auto* error = std::get_if<std::string>(&given)) return Failure(*error);
        auto known = store.HighestClosings();
        if (auto* error = std::get_if<FileError>(&known)) return Failure(error->Describe());
        std::map<int, int64_t> above;
        for (const auto& [ecr, closing] : std::get<std::map<int, int64_t>>(given)) {
            const auto& mine = std::get<std::map<int, int64_t>>(known);
            const auto found = mine.find(ecr);
            if (found == mine.end() || found->second < closing) above[ecr] = closing;
        }
        // When nothing is above the local numbers, the file is not reopened.
        if (above.empty()) return ExitCode::Success;
        // The store was opened read-only, so its file is reopened by Path() in Write mode to
        // change the numbers.
        auto writable = HistoryStore::Open(store.Path(), HistoryStore::Mode::Write);
        std::optional<FileError> error;
        if (auto* opened = std::get_if<std::unique_ptr<HistoryStore>>(&writable))
            error = (*opened)->RaiseClosingNumbers(above);
        else
            error = std::get<FileError>(writable);
        // A failure here is reported with exit status 1 even though the rows were already sent.
        if (error)
            return Failure("the server holds closing numbers above this station's, which the "
                           "history could not be told (" +
                           error->Describe() + "): its next closings would repeat them");
        for (const auto& [ecr, closing] : above)
            std::fprintf(out_, "register %d: the next closing is number %lld, above the server's\n",
                         ecr, static_cast<long long>(closing + 1));
        return ExitCode::Success;
    }

    // Refers to the Arguments owned by RunHistoryCommand.
    const Arguments& args_;
    std::string programDir_;
    std::FILE* out_;
    std::FILE* err_;
};

} // namespace

// The values of --data and --capture are skipped, and the first other word decides. For example,
// ["--data","/st","sync"] is true and ["status"] is false. If --data is the last word, the skip
// runs past the end and the result is false.
bool IsHistoryCommand(const std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--data" || args[i] == "--capture") {
            ++i;
            continue;
        }
        return args[i] == "history" || args[i] == "sync";
    }
    return false;
}

int RunHistoryCommand(const std::vector<std::string>& args, const std::string& programDir,
                      std::FILE* out, std::FILE* err) {
    std::string error;
    const auto parsed = Split(args, error);
    // An argument error beats --help: the error and Usage go to standard error with exit status 2.
    if (!parsed) {
        std::fprintf(err, "vemo: %s\n%s", error.c_str(), Usage);
        return ExitCode::Usage;
    }
    if (parsed->help) {
        // Help goes to standard output with exit status 0, whatever command or words were given.
        std::fprintf(out, "%s%s", Usage, Help);
        return ExitCode::Success;
    }
    // The temporary Command lives until the end of this expression, so its reference to *parsed
    // stays valid throughout Run.
    return Command(*parsed, programDir, out, err).Run();
}
