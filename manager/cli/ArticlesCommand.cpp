/*
 * Runs the `articles` command: it parses the command's own options, opens the article table, and
 * then does one action. Import and reprice show a preview and write it only with --apply. Export
 * writes CSV, undo takes back the last batch, and labels writes a PDF of shelf labels.
 * RunArticlesIfAsked checks the command word, and Articles::Run goes through Parse, then
 * OpenTable, then the action; import and reprice both end in ShowAndApply. The open table is the
 * only state the actions share, and export and labels let it go before their output is written.
 * Exit codes tell bad arguments or files (Usage) from refused rows or a refused change (Failed).
 */
#include "cli/ArticlesCommand.h"

#include "articles/ArticleTable.h"
#include "cli/ExitCode.h"
#include "files/AtomicFileWriter.h"
#include "files/StartupDefaults.h"
#include "image/EcrConfigImage.h"
#include "startup/DataFolder.h"
#include "transfer/ArticleCsv.h"
#include "transfer/ImportPreview.h"
#include "transfer/PlanText.h"
#include "transfer/PriceRule.h"
#include "transfer/ShelfLabels.h"
#include "transfer/TransferCommands.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace {

// The table's refusal when a station holds it.
constexpr std::string_view HeldTable = "the table is already open in another station or program";

// Printed after every argument error; Usage followed by Help is the full text, used both for
// --help and for ArticlesHelp.
const char Usage[] =
    "usage: vemo [--data DIR] articles import FILE.csv [--apply] [--skip-refused]\n"
    "                [--key BAR_CODE] [--figures] [--format text|csv] [--articles FILE.dbf]\n"
    "       vemo [--data DIR] articles export [--filter CONDITION] [--out FILE.csv]\n"
    "                [--articles FILE.dbf]\n"
    "       vemo [--data DIR] articles reprice --where CONDITION\n"
    "                (--percent P | --add AMOUNT | --set AMOUNT) [--round-to ENDING]\n"
    "                [--apply] [--skip-refused] [--format text|csv] [--articles FILE.dbf]\n"
    "       vemo [--data DIR] articles undo [--articles FILE.dbf]\n"
    "       vemo [--data DIR] articles labels (--where CONDITION | --last) --out FILE.pdf\n"
    "                [--layout CxR] [--margin MM] [--decimals N] [--unit-price]\n"
    "                [--articles FILE.dbf]\n";

const char Help[] =
    "\n"
    "  import FILE.csv  show what importing the file would do to the article table:\n"
    "                   new, changed (field by field, old -> new), unchanged and\n"
    "                   refused rows. Columns are matched to the table's fields by\n"
    "                   name; rows by BAR_CODE as \"By Code\" finds them. With\n"
    "                   --apply the import is written, all rows or none; refused\n"
    "                   rows stop it unless --skip-refused is given. The sale\n"
    "                   figures (SOLD_QTY, STOCK_QTY, SOLD_AMT) of the file are left\n"
    "                   out, so that an older file takes no sale back; --figures\n"
    "                   takes them.\n"
    "  export           the table (or the rows of --filter) as CSV: UTF-8, \",\",\n"
    "                   the columns the import reads, deleted rows left out.\n"
    "  reprice          a new PRICE for the rows of --where: --percent 7.5, --add\n"
    "                   -20 or --set 199 (price units), --round-to 9 for prices\n"
    "                   ending in 9 (the nearest; halfway goes up). Shown first,\n"
    "                   written with --apply, like an import.\n"
    "  undo             take the last import or price change back, while no later\n"
    "                   change touched its rows.\n"
    "  labels           A4 sheets of shelf labels (name, price, EAN bars) for the\n"
    "                   rows of --where or of the last import or price change\n"
    "                   (--last); --layout 3x8 (default), 4x10 or any columns x\n"
    "                   rows; --decimals: of the price (2); --unit-price: the\n"
    "                   price per kg or l where the name says how much.\n"
    "\n"
    "  --articles FILE.dbf  the table; without it the one \"Default.txt\" names\n"
    "  --format text|csv    the preview for a person or for a program\n"
    "  --data DIR           the data folder (with \"Default.txt\")\n"
    "\n"
    "Exit status: 0 done (a preview: every row can be taken), 1 rows refused or\n"
    "the change refused, 2 bad arguments or files.\n";

// Options that stand alone; a value given to one of these as "--flag=value" is refused by Parse.
const std::set<std::string> Flags = {"--apply", "--skip-refused", "--help",
                                     "--last",  "--unit-price",   "--figures"};
// Options that take a value, either as "--opt=value" or as the next argument. --data and --capture
// are in no action's list in Allowed; Parse lets every action take them.
const std::set<std::string> Values = {"--data",   "--articles", "--key",      "--format",
                                      "--filter", "--out",      "--where",    "--percent",
                                      "--add",    "--set",      "--round-to", "--capture",
                                      "--layout", "--margin",   "--decimals"};
// The options each action accepts; an action that is not a key here is reported as unknown.
const std::map<std::string, std::set<std::string>> Allowed = {
    {"import", {"--apply", "--skip-refused", "--key", "--figures", "--format", "--articles"}},
    {"export", {"--filter", "--out", "--articles"}},
    {"reprice",
     {"--where", "--percent", "--add", "--set", "--round-to", "--apply", "--skip-refused",
      "--format", "--articles"}},
    {"undo", {"--articles"}},
    {"labels",
     {"--where", "--last", "--out", "--layout", "--margin", "--decimals", "--unit-price",
      "--articles"}},
};

// The parsed command line. action is the word after "articles", words holds the plain words after
// it (the CSV file for import), and options maps each option to its value, with "" for a flag.
struct Request {
    std::string action;
    std::vector<std::string> words;
    std::map<std::string, std::string> options;
    // A flag's value is "", so presence must be tested with Has; Value returns "" both for an
    // absent option and for a flag.
    bool Has(const std::string& option) const { return options.contains(option); }
    std::string Value(const std::string& option) const {
        const auto found = options.find(option);
        return found == options.end() ? std::string() : found->second;
    }
};

// One instance serves one command: it keeps the two streams and the table that OpenTable opens for
// the action.
class Articles {
  public:
    Articles(std::string programDir, std::FILE* out, std::FILE* err)
        : programDir_(std::move(programDir)), out_(out), err_(err) {}

    // The order is fixed: parse first, so bad arguments never open the table; help next; then open
    // the table; then one action.
    int Run(const std::vector<std::string>& args) {
        Request request;
        if (auto error = Parse(args, request)) return UsageError(*error);
        // Help goes to out, not err, and the table is never opened for it.
        if (request.Has("--help") || request.action.empty()) {
            std::fputs((std::string(Usage) + Help).c_str(), out_);
            return request.action.empty() && !request.Has("--help") ? ExitCode::Usage
                                                                    : ExitCode::Success;
        }
        // OpenTable gives an exit code only on failure; on success table_ is set, which every
        // later step dereferences.
        if (auto failed = OpenTable(request)) return *failed;
        // Notices raised while opening reach err before any output of the action.
        for (const std::string& notice : table_->TakeNotices())
            Message(notice);
        if (request.action == "import") return Import(request);
        if (request.action == "export") return Export(request);
        if (request.action == "reprice") return Reprice(request);
        if (request.action == "labels") return Labels(request);
        // Parse admits only the actions of Allowed, so whatever reaches this line is "undo".
        return Undo();
    }

  private:
    // Returns the first problem as text, or nothing when the request can run; request is filled as
    // it goes.
    std::optional<std::string> Parse(const std::vector<std::string>& args, Request& request) {
        bool seenArticles = false;
        for (std::size_t at = 0; at < args.size(); ++at) {
            std::string word = args[at];
            // "-h" is the only short form, and it is turned into "--help" before any other check.
            if (word == "-h") word = "--help";
            if (!word.starts_with("--")) {
                // The first plain word is taken to be "articles" itself, the second is the action,
                // and any later ones are words. For "--data D articles import a.csv", "D" is taken
                // as the value of --data, so action is "import" and words is {"a.csv"}.
                if (!seenArticles)
                    seenArticles = true; // "articles" itself
                else if (request.action.empty())
                    request.action = word;
                else
                    request.words.push_back(word);
                continue;
            }
            std::string value;
            bool hasValue = false;
            // "--key=X" is split at the first '=', so a value may itself hold '='.
            if (const auto equals = word.find('='); equals != std::string::npos) {
                value = word.substr(equals + 1);
                word = word.substr(0, equals);
                hasValue = true;
            }
            if (Flags.contains(word)) {
                if (hasValue) return word + " takes no value";
            } else if (Values.contains(word)) {
                if (!hasValue) {
                    // A value option that is the last argument has nothing to take.
                    if (at + 1 >= args.size()) return word + " needs a value";
                    // The next argument is taken as the value whatever it looks like, and it is
                    // skipped by the loop.
                    value = args[++at];
                }
            } else {
                return "unknown option " + word;
            }
            // A repeated option is refused rather than overriding the earlier one.
            if (request.options.contains(word)) return word + " given twice";
            request.options[word] = value;
        }
        // --help skips every check below, so help is printed even when the action or its options
        // are wrong.
        if (request.Has("--help")) return std::nullopt;
        if (request.action.empty()) return "articles needs import, export, reprice or undo";
        const auto allowed = Allowed.find(request.action);
        if (allowed == Allowed.end()) return "unknown action \"" + request.action + "\"";
        for (const auto& [option, value] : request.options) {
            // --data and --capture belong to the whole program, so any action may carry them.
            if (option == "--data" || option == "--capture") continue;
            if (!allowed->second.contains(option))
                return option + " is not an option of articles " + request.action;
            // This catches an empty value given as "--out=", which the loop above accepts.
            if (value.empty() && Values.contains(option)) return option + " needs a value";
        }
        // Import takes exactly one plain word, its CSV; every other action takes none. "articles
        // export x" fails with unexpected "x".
        const std::size_t files = request.action == "import" ? 1 : 0;
        if (request.words.size() < files) return "articles import needs FILE.csv";
        if (request.words.size() > files) return "unexpected \"" + request.words[files] + "\"";
        if (request.Has("--format") && request.Value("--format") != "text" &&
            request.Value("--format") != "csv")
            return "--format: \"" + request.Value("--format") + "\" is not text or csv";
        if (request.Has("--skip-refused") && !request.Has("--apply"))
            return "--skip-refused goes with --apply";
        if (request.action == "labels") {
            // Exactly one of the two is needed: giving both gets the same message as giving
            // neither.
            if (request.Has("--where") == request.Has("--last"))
                return "labels needs --where CONDITION or --last";
            if (!request.Has("--out")) return "labels needs --out FILE.pdf";
        }
        if (request.action == "reprice") {
            if (!request.Has("--where")) return "reprice needs --where CONDITION";
            // Each bool counts as 0 or 1; "--percent 5 --set 100" adds up to 2 and is refused, as
            // is giving none.
            const int changes =
                request.Has("--percent") + request.Has("--add") + request.Has("--set");
            if (changes != 1) return "reprice needs one of --percent, --add and --set";
        }
        return std::nullopt;
    }

    // The reason, then the usage text, on err; the caller returns Usage as the exit status.
    int UsageError(const std::string& error) {
        std::fprintf(err_, "vemo: %s\n%s", error.c_str(), Usage);
        return ExitCode::Usage;
    }

    void Message(const std::string& text) { std::fprintf(err_, "vemo: %s\n", text.c_str()); }
    // Written by size rather than as a C string, so bytes such as '\0' in a PDF are kept; it is
    // flushed at once.
    void Output(const std::string& bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), out_);
        std::fflush(out_);
    }

    // The path comes from --articles, or else from the defaults of the data folder; a refusal is
    // reported on err and returned as the Usage exit code.
    std::optional<int> OpenTable(const Request& request) {
        std::string path = request.Value("--articles");
        if (path.empty()) {
            const std::string dataDir = request.Value("--data");
            // A --data folder that is not there is reported in its own words, before the data
            // folders are resolved.
            if (!dataDir.empty() && !std::filesystem::is_directory(dataDir)) {
                Message(dataDir + ": no such folder");
                return ExitCode::Usage;
            }
            const DataFolders folders = ResolveDataFolders(programDir_, dataDir);
            if (!folders.error.empty()) {
                Message(folders.error);
                return ExitCode::Usage;
            }
            StartupDefaults defaults = StartupDefaults::ForProgramDirectory(folders.data);
            // The image only gives ReadDefaults somewhere to load the model into; after that only
            // the defaults are used.
            auto image = std::make_unique<EcrConfigImage>();
            // A model line the image refuses does not concern the article table.
            (void)ReadDefaults(defaults, *image);
            path = defaults.ArticleTablePath();
            // Defaults that name no table leave nothing to open, so the message tells both ways to
            // name one.
            if (path.empty()) {
                Message("no article table named: give --articles FILE.dbf, or load one in the "
                        "window (\"Default.txt\" names none)");
                return ExitCode::Usage;
            }
        }
        auto opened = ArticleTable::Open(path);
        if (auto* error = std::get_if<FileError>(&opened)) {
            // What only reads the table reads it beside the station that
            // holds it, or when it may not be written.
            if (!Writes(request)) {
                ArticleTableOptions reading;
                reading.ReadOnly = true;
                auto read = ArticleTable::Open(path, std::move(reading));
                if (auto* table = std::get_if<std::unique_ptr<ArticleTable>>(&read)) {
                    table_ = std::move(*table);
                    return std::nullopt;
                }
            }
            std::string message = error->Describe();
            // The held-table refusal is recognised by its exact text; only then does the message
            // add how to free the table or use the window.
            if (error->Message == HeldTable)
                message += ": stop the station (vemo serve, or the window) and run this again, "
                           "or make the change in the window (File > Import Articles..., "
                           "Reprice... on the \"Articles\" tab, File > Undo Last Import)";
            Message(message);
            return ExitCode::Usage;
        }
        // The table is opened for writing first even for a preview; read-only is used only as a
        // fallback.
        table_ = std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
        return std::nullopt;
    }

    // Whether the action may write the table: an apply and an undo.
    static bool Writes(const Request& request) {
        // A preview of import or reprice without --apply counts as reading.
        return request.action == "undo" || request.Has("--apply");
    }

    // The rows a condition selects, in file order; all of them without one.
    std::optional<std::vector<uint32_t>> Rows(const std::string& condition) {
        // SelectRecords gives row numbers or an error text. Export passes "" when there is no
        // --filter, which selects all rows.
        auto rows = SelectRecords(*table_, condition);
        if (auto* error = std::get_if<std::string>(&rows)) {
            // The error goes to err and the caller turns the empty result into the Usage exit
            // code.
            Message(*error);
            return std::nullopt;
        }
        return std::get<std::vector<uint32_t>>(std::move(rows));
    }

    int Import(const Request& request) {
        // Parse left exactly one word for import, so front() is the CSV. --key is "" when not
        // given, and --figures says whether the sale figures are taken.
        auto plan =
            PreviewImportFile(*table_, request.words.front(),
                              ImportOptions{request.Value("--key"), request.Has("--figures")});
        if (auto* error = std::get_if<FileError>(&plan)) {
            Message(error->Describe());
            return ExitCode::Usage;
        }
        return ShowAndApply(request, std::get<ChangePlan>(plan));
    }

    int Reprice(const Request& request) {
        using Kind = PriceRule::Kind;
        // Parse made sure exactly one of the three is present, so Set is the case left over.
        const Kind kind = request.Has("--percent") ? Kind::Percent
                          : request.Has("--add")   ? Kind::Add
                                                   : Kind::Set;
        const std::string amount = request.Value(kind == Kind::Percent ? "--percent"
                                                 : kind == Kind::Add   ? "--add"
                                                                       : "--set");
        // A missing --round-to is passed on as "".
        auto rule = PriceRule::Parse(kind, amount, request.Value("--round-to"));
        // A bad amount or rounding is an argument error, shown with the usage text.
        if (auto* why = std::get_if<std::string>(&rule)) return UsageError(*why);
        const std::string condition = request.Value("--where");
        const auto rows = Rows(condition);
        if (!rows) return ExitCode::Usage;
        ChangePlan plan = PlanReprice(*table_, *rows, std::get<PriceRule>(rule), condition);
        // The rule as it was understood goes to err, ahead of the preview on out.
        Message("price change: " + std::get<PriceRule>(rule).Describe());
        return ShowAndApply(request, plan);
    }

    // The preview is always printed to out, as CSV or as a report. With 2 refused rows and no
    // --apply the result is Failed. With --apply but no --skip-refused nothing is written and the
    // result is Failed. With both flags, the plan's batch is applied.
    int ShowAndApply(const Request& request, const ChangePlan& plan) {
        Output(request.Value("--format") == "csv" ? PlanCsv(plan) : PlanReport(plan));
        const std::size_t refused = plan.Count(PlanStatus::Refused);
        // A preview succeeds only when every row could be taken.
        if (!request.Has("--apply")) return refused == 0 ? ExitCode::Success : ExitCode::Failed;
        if (refused > 0 && !request.Has("--skip-refused")) {
            Message("nothing was written: " +
                    (refused == 1 ? std::string("1 row is refused")
                                  : std::to_string(refused) + " rows are refused") +
                    " (--skip-refused takes the others)");
            return ExitCode::Failed;
        }
        const ArticleBatch batch = plan.Batch();
        // A plan with nothing new or changed writes nothing and still succeeds.
        if (batch.Rows.empty()) {
            Message("nothing to write: no row is new or changed");
            return ExitCode::Success;
        }
        auto applied = table_->ApplyBatch(batch);
        if (auto* error = std::get_if<FileError>(&applied)) {
            Message(error->Describe());
            return ExitCode::Failed;
        }
        const BatchOutcome& outcome = std::get<BatchOutcome>(applied);
        // What and Id name the batch that "articles undo" takes back.
        Message("written: " + std::to_string(outcome.Changed) + " changed, " +
                std::to_string(outcome.Added) + " new (" + outcome.What + " " + outcome.Id +
                "; \"vemo articles undo\" takes it back)");
        return ExitCode::Success;
    }

    int Export(const Request& request) {
        const auto rows = Rows(request.Value("--filter"));
        if (!rows) return ExitCode::Usage;
        const std::string csv = ArticlesCsv(*table_, *rows);
        // Without --out the CSV goes to out only after the table is closed.
        if (!request.Has("--out")) {
            CloseTable();
            Output(csv);
            return ExitCode::Success;
        }
        // WriteOutput closes the table too, so nothing after it may use table_.
        if (auto error = WriteOutput(request.Value("--out"), csv)) return *error;
        // The count goes to err, so out carries nothing but a written CSV.
        Message(std::to_string(rows->size()) + " rows written to " + request.Value("--out"));
        return ExitCode::Success;
    }

    // The table is let go before the file is written: a FIFO or a terminal
    // may take its time, and the station must not wait for it.
    void CloseTable() { table_.reset(); }

    // RefuseOutputPath needs the open table, so it is checked before CloseTable. After this call
    // table_ is null whether the write worked or not, unless the path was refused.
    std::optional<int> WriteOutput(const std::string& path, std::string_view bytes) {
        if (const std::string why = RefuseOutputPath(*table_, path); !why.empty()) {
            Message(why);
            return ExitCode::Usage;
        }
        CloseTable();
        // A write that fails is a file problem, so it returns Usage.
        if (auto error = WriteFileWhole(path, bytes)) {
            Message(error->Describe());
            return ExitCode::Usage;
        }
        return std::nullopt;
    }

    int Labels(const Request& request) {
        // Defaults: an 8 mm margin, 2 decimals, and the "3x8" layout below.
        double margin = 8;
        int decimals = 2;
        if (request.Has("--margin")) {
            const std::string text = request.Value("--margin");
            char* end = nullptr;
            margin = std::strtod(text.c_str(), &end);
            // The whole text must be read as a number, so "8mm" or "8 " is refused.
            if (end != text.c_str() + text.size())
                return UsageError("--margin: \"" + text + "\" is not a number of millimetres");
        }
        if (request.Has("--decimals")) {
            const std::string text = request.Value("--decimals");
            // One digit from 0 to 4: "5", "10" and "-1" are all refused.
            if (text.size() != 1 || text[0] < '0' || text[0] > '4')
                return UsageError("--decimals: 0 to 4");
            decimals = text[0] - '0';
        }
        // LabelLayout::Parse checks the layout and the margin together and gives either a layout
        // or a reason.
        auto layout = LabelLayout::Parse(
            request.Has("--layout") ? request.Value("--layout") : std::string("3x8"), margin);
        if (auto* why = std::get_if<std::string>(&layout)) return UsageError(*why);
        std::vector<uint32_t> records;
        if (request.Has("--last")) {
            // With --last the rows of the last import or price change are used; when there is
            // none, the reason is a Failed result, not an argument error.
            auto last = LastBatchRecords(*table_);
            if (auto* why = std::get_if<std::string>(&last)) {
                Message(*why);
                return ExitCode::Failed;
            }
            records = std::get<std::vector<uint32_t>>(std::move(last));
        } else {
            const auto rows = Rows(request.Value("--where"));
            if (!rows) return ExitCode::Usage;
            records = *rows;
        }
        // An empty selection writes no file and counts as Failed, so a script can tell it from an
        // empty sheet.
        if (records.empty()) {
            Message(std::string("no article to label: ") +
                    (request.Has("--last") ? "the last import or price change wrote no row"
                                           : "no row matches " + request.Value("--where")) +
                    "; nothing was written");
            return ExitCode::Failed;
        }
        std::vector<LabelArticle> labels;
        labels.reserve(records.size());
        // One label per record, in the order of the records; --unit-price is passed on to each
        // one.
        for (uint32_t record : records)
            labels.push_back(LabelFor(*table_, record, decimals, request.Has("--unit-price")));
        const auto pages = LayOutLabels(labels, std::get<LabelLayout>(layout));
        // The PDF is built before WriteOutput, because every LabelFor call needs the table that
        // WriteOutput closes.
        if (auto error = WriteOutput(request.Value("--out"), LabelsPdf(pages))) return *error;
        Message(std::to_string(labels.size()) + " labels on " + std::to_string(pages.size()) +
                " pages written to " + request.Value("--out"));
        return ExitCode::Success;
    }

    // UndoLastBatch decides whether the last batch can still be taken back; its refusal goes to
    // err as the bare message and gives Failed.
    int Undo() {
        auto undone = table_->UndoLastBatch();
        if (auto* error = std::get_if<FileError>(&undone)) {
            Message(error->Message);
            return ExitCode::Failed;
        }
        const BatchOutcome& outcome = std::get<BatchOutcome>(undone);
        Message("undone: " + std::to_string(outcome.Changed) + " rows back as they were, " +
                std::to_string(outcome.Removed) + " new rows deleted");
        return ExitCode::Success;
    }

    // The base that ResolveDataFolders starts from when no --articles is given.
    std::string programDir_;
    // The streams belong to the caller; out_ carries output and help, err_ carries messages.
    std::FILE* out_;
    std::FILE* err_;
    // Null until OpenTable succeeds, and again after CloseTable.
    std::unique_ptr<ArticleTable> table_;
};

// The first word that is neither an option nor an option's value.
std::string CommandWord(const std::vector<std::string>& args) {
    // Only --data and --capture are taken to carry a separate value before the command; "--data=D"
    // is a single word.
    for (std::size_t at = 0; at < args.size(); ++at) {
        const std::string& word = args[at];
        if (!word.starts_with("--")) return word;
        if ((word == "--data" || word == "--capture") && at + 1 < args.size()) ++at;
    }
    return {};
}

} // namespace

std::optional<int> RunArticlesIfAsked(const std::vector<std::string>& args,
                                      const std::string& programDir, std::FILE* out,
                                      std::FILE* err) {
    // Nothing is returned for any other command, so the caller can try the next one.
    if (CommandWord(args) != "articles") return std::nullopt;
    // The whole argument list is passed on, "articles" and --data included, since Parse skips the
    // first plain word and accepts --data.
    return Articles(programDir, out, err).Run(args);
}

std::string HelpTexts::ArticlesHelp() {
    // The same text that "articles --help" prints.
    return std::string(Usage) + Help;
}
