/*
 * Turns command-line words into a checked CliRequest or an error message. Split sorts the words
 * into a command, positional words and options. Run then checks the options against the command
 * and hands each command to its own method, which fills request_. Every check returns through
 * Error, which keeps only the first message. Fail drops the request, so a caller sees either a
 * request or an error.
 */
#include "cli/ArgumentParser.h"

#include "cli/FolderCommands.h"

#include "engine/programming/ConfigureCommands.h"

#include <charconv>
#include <map>
#include <set>

namespace {

// The longest a timeout may be: a day. Beyond that a typo is likelier than
// a wish.
constexpr int MaxSeconds = 86400;

// KIND words of `read`, each mapped to the data it asks for.
const std::map<std::string, CommandCode>& ReadKinds() {
    static const std::map<std::string, CommandCode> kinds = {
        {"all", Command::GetAllData},
        {"plu", Command::GetPlu},
        {"departments", Command::GetDepartments},
        {"cashiers", Command::GetCashiers},
        {"messages", Command::GetMessages},
        {"vat-options", Command::GetVatOptions},
        {"currencies", Command::GetCurrencies},
    };
    return kinds;
}

// MODE of `program`: the Configure menu item it stands for.
const std::map<std::string, CommandCode>& ProgramModes() {
    static const std::map<std::string, CommandCode> modes = {
        {"header", Command::ConfigureHeader},
        {"messages", Command::ConfigureMessages},
        {"vat", Command::ConfigureVatRates},
        {"cashiers", Command::ConfigureCashiers},
        {"departments", Command::ConfigureDepartments},
        {"plu", Command::ConfigurePlu},
        {"options", Command::ConfigureOptions},
        {"currencies", Command::ConfigureCurrencies},
        {"all", Command::ConfigureAllData},
        {"plu-prices", Command::ConfigurePluPrices},
    };
    return modes;
}

// KIND of `report`: the Reports menu item it stands for.
const std::map<std::string, CommandCode>& ReportKinds() {
    static const std::map<std::string, CommandCode> kinds = {
        {"totals", Command::TotalSalesReport},
        {"plu", Command::PluSalesReport},
        {"departments", Command::DepartmentsReport},
        {"cashiers", Command::CashiersReport},
    };
    return kinds;
}

// The selection dialog's password field takes this many characters.
constexpr std::size_t PasswordField = 9;

// Options that take a value, and those that stand alone.
const std::set<std::string> ValueOptions = {
    "--data",     "--wait",         "--ecr",     "--out",      "--in",      "--format",
    "--password", "--service-code", "--timeout", "--articles", "--journal", "--capture"};
// Options every command takes.
const std::set<std::string> SharedOptions = {"--data", "--capture"};
// --help and --version only set flags. --yes and --zero are stored with an empty value so that
// contains() tests them.
const std::set<std::string> FlagOptions = {"--yes", "--zero", "--help", "--version"};

// Also serves as the list of known commands. Options outside a command's set are refused unless
// they are shared ones.
const std::map<std::string, std::set<std::string>>& CommandOptions() {
    static const std::map<std::string, std::set<std::string>> options = {
        {"status", {"--wait"}},
        {"read", {"--ecr", "--out", "--yes", "--timeout"}},
        {"program", {"--ecr", "--in", "--password", "--service-code", "--yes", "--timeout"}},
        {"report", {"--ecr", "--out", "--format", "--zero", "--yes", "--password", "--timeout"}},
        {"serve", {"--articles", "--journal"}},
        {"audit", {}},
        {"backup", {}},
        {"restore", {}},
        {"release", {}},
    };
    return options;
}

// The whole text must be a number: "12x", "" and values beyond int give nullopt. from_chars
// accepts a leading minus, so "-3" gives -3, and callers check the range.
std::optional<int> WholeNumber(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    return value;
}

// Holds a reference to the words, so it is built and run in one expression and never outlives
// them.
class Parser {
  public:
    explicit Parser(const std::vector<std::string>& args) : args_(args) {}

    ParsedArguments Run() {
        if (!Split()) return Fail();
        // --version is honoured before the command or any option is checked, so "foo --version"
        // still reports the version.
        if (version_) {
            CliRequest request;
            request.kind = CliRequest::Kind::Version;
            result_.request = request;
            return result_;
        }
        if (help_) {
            CliRequest request;
            request.kind = CliRequest::Kind::Help;
            request.helpTopic = command_;
            // Help without a command is the general help; help for an unknown command is an error.
            if (!command_.empty() && !CommandOptions().contains(command_))
                return Fail("unknown command \"" + command_ + "\"");
            result_.request = request;
            result_.command = command_;
            return result_;
        }
        if (command_.empty()) return Fail("no command given");
        if (!CommandOptions().contains(command_))
            return Fail("unknown command \"" + command_ + "\"");
        // options_ is a std::map, so when several options are wrong the error names the
        // alphabetically first one.
        for (const auto& [option, value] : options_)
            if (!SharedOptions.contains(option) && !CommandOptions().at(command_).contains(option))
                return Fail(option + " is not an option of " + command_);
        request_.dataDir = Value("--data");
        // Value gives "" both for an absent option and for "--data=", so contains() tells the two
        // apart.
        if (request_.dataDir.empty() && options_.contains("--data"))
            return Fail("--data needs a folder");
        request_.captureFile = Value("--capture");
        if (request_.captureFile.empty() && options_.contains("--capture"))
            return Fail("--capture needs a file");
        if (IsFolderCommand(command_)) {
            request_.kind = CliRequest::Kind::Folder;
            request_.folderCommand = command_;
            // A folder command gets its remaining words raw, its own options included, for its own
            // parser.
            request_.commandWords = positional_;
            result_.request = request_;
            return result_;
        }
        // Program is the last branch, taken for every command the other three comparisons do not
        // match.
        const bool done = command_ == "status"   ? Status()
                          : command_ == "read"   ? Read()
                          : command_ == "report" ? Report()
                          : command_ == "serve"  ? Serve()
                                                 : Program();
        if (!done) return Fail();
        result_.request = request_;
        return result_;
    }

  private:
    // Sorts the words into options and positional words.
    bool Split() {
        for (std::size_t at = 0; at < args_.size(); ++at) {
            std::string word = args_[at];
            // The short form counts only as a standalone word; as the value of an option it stays
            // "-h".
            if (word == "-h") word = "--help";
            // The first word not starting with "--" is the command even after options, so "--data
            // d status" runs status.
            if (word.size() < 2 || word.compare(0, 2, "--") != 0) {
                if (command_.empty())
                    command_ = word;
                else
                    positional_.push_back(word);
                continue;
            }
            // A command with a parser of its own takes its options itself.
            if (const std::string name = word.substr(0, word.find('='));
                IsFolderCommand(command_) && !SharedOptions.contains(name) && name != "--help") {
                positional_.push_back(word);
                continue;
            }
            std::string value;
            bool hasValue = false;
            // Only the first '=' splits: "--out=a=b" gives the value "a=b", and "--out=" gives an
            // empty one.
            if (const auto equals = word.find('='); equals != std::string::npos) {
                value = word.substr(equals + 1);
                word = word.substr(0, equals);
                hasValue = true;
            }
            if (FlagOptions.contains(word)) {
                if (hasValue) return Error(word + " takes no value");
                if (word == "--help")
                    help_ = true;
                else if (word == "--version")
                    version_ = true;
                else
                    options_[word] = "";
                continue;
            }
            if (!ValueOptions.contains(word)) return Error("unknown option " + word);
            if (!hasValue) {
                // A following word that starts with "--" is not taken as the value, so "--out
                // --yes" is an error, while "-5" would be taken.
                if (at + 1 >= args_.size() || args_[at + 1].compare(0, 2, "--") == 0)
                    return Error(word + " needs a value");
                value = args_[++at];
            }
            // "--out=a --out b" is refused as well, whichever form each copy uses.
            if (options_.contains(word)) return Error(word + " given twice");
            options_[word] = value;
        }
        result_.command = command_;
        return true;
    }

    bool Status() {
        request_.kind = CliRequest::Kind::Status;
        if (!positional_.empty()) return Error("unexpected \"" + positional_.front() + "\"");
        // --wait may be 0; an absent option leaves the timeout as the request holds it.
        return Seconds("--wait", 0, request_.timeoutSeconds);
    }

    bool Serve() {
        request_.kind = CliRequest::Kind::Serve;
        if (!positional_.empty()) return Error("unexpected \"" + positional_.front() + "\"");
        // An absent file option is fine and stays empty, but one given with an empty value is
        // refused.
        for (const char* option : {"--articles", "--journal"})
            if (options_.contains(option) && Value(option).empty())
                return Error(std::string(option) + " needs a file");
        request_.articlesFile = Value("--articles");
        request_.journalFile = Value("--journal");
        return true;
    }

    bool Read() {
        request_.kind = CliRequest::Kind::Read;
        if (positional_.empty()) return Error("read needs a KIND");
        if (positional_.size() > 1) return Error("unexpected \"" + positional_[1] + "\"");
        request_.kindWord = positional_.front();
        const auto kind = ReadKinds().find(request_.kindWord);
        if (kind == ReadKinds().end()) return Error("unknown KIND \"" + request_.kindWord + "\"");
        request_.command = kind->second;
        // Passing false refuses a list such as "1,2" for a single read.
        if (!Registers(false)) return false;
        request_.outFile = Value("--out");
        if (options_.contains("--out") && request_.outFile.empty())
            return Error("--out needs a file");
        request_.yes = options_.contains("--yes");
        return Seconds("--timeout", 1, request_.timeoutSeconds);
    }

    bool Program() {
        request_.kind = CliRequest::Kind::Program;
        if (positional_.empty()) return Error("program needs a MODE");
        if (positional_.size() > 1) return Error("unexpected \"" + positional_[1] + "\"");
        request_.kindWord = positional_.front();
        const auto mode = ProgramModes().find(request_.kindWord);
        if (mode == ProgramModes().end())
            return Error("unknown MODE \"" + request_.kindWord + "\"");
        request_.command = mode->second;
        if (!Registers(true)) return false;
        // --in is checked for presence and then for emptiness, so "--in=" gets its own message.
        if (!options_.contains("--in")) return Error("program needs --in");
        request_.inFile = Value("--in");
        if (request_.inFile.empty()) return Error("--in needs a file");
        if (options_.contains("--password")) {
            // Cut to the field's length, a password would be programmed wrong.
            const std::string password = Value("--password");
            // The length is counted in bytes of the word as typed, up to 9.
            if (password.empty() || password.size() > PasswordField)
                return Error("--password: 1 to " + std::to_string(PasswordField) +
                             " characters (0 for none)");
            request_.password = password;
        }
        if (options_.contains("--service-code")) {
            // Only the fiscal header carries it; the dialog asks for it there.
            if (request_.command != Command::ConfigureHeader &&
                request_.command != Command::ConfigureAllData)
                return Error("--service-code is for header and all only");
            // The dialog stores a mistyped code as 0; here it is refused, as a
            // wrong code would be written to the fiscal header unasked. The
            // number goes to the dialog's field as typed: the fiscal code
            // itself is wider than the 16 bits the dialog keeps.
            const auto code = WholeNumber(Value("--service-code"));
            // WholeNumber already refuses text and values beyond int, so only a negative number
            // needs refusing here.
            if (!code || *code < 0)
                return Error("--service-code: \"" + Value("--service-code") +
                             "\" is not a whole number");
            // This writes the code back in its plain form, so "007" is passed on as "7".
            request_.serviceCode = std::to_string(*code);
        }
        request_.yes = options_.contains("--yes");
        return Seconds("--timeout", 1, request_.timeoutSeconds);
    }

    bool Report() {
        request_.kind = CliRequest::Kind::Report;
        if (positional_.empty()) return Error("report needs a KIND");
        if (positional_.size() > 1) return Error("unexpected \"" + positional_[1] + "\"");
        request_.kindWord = positional_.front();
        const auto kind = ReportKinds().find(request_.kindWord);
        if (kind == ReportKinds().end()) return Error("unknown KIND \"" + request_.kindWord + "\"");
        request_.command = kind->second;
        if (!Registers(true)) return false;
        request_.outFile = Value("--out");
        if (options_.contains("--out") && request_.outFile.empty())
            return Error("--out needs a file");
        // Zeroing is only for what has been kept: a report that scrolled by
        // on a terminal is no record of the counters it cleared.
        request_.zero = options_.contains("--zero");
        // This check runs after the zeroing flag is read, so a zeroing report with no --out is
        // refused before the format or password is looked at.
        if (request_.zero && request_.outFile.empty()) return Error("--zero needs --out FILE");
        if (!ReportForm()) return false;
        if (!ReportPassword()) return false;
        request_.yes = options_.contains("--yes");
        return Seconds("--timeout", 1, request_.timeoutSeconds);
    }

    bool ReportForm() {
        std::optional<ReportFileForm> form;
        if (options_.contains("--format")) {
            const std::string word = Value("--format");
            form = word == "text"  ? std::optional(ReportFileForm::Text)
                   : word == "csv" ? std::optional(ReportFileForm::Csv)
                   : word == "pdf" ? std::optional(ReportFileForm::Pdf)
                                   : std::nullopt;
            if (!form) return Error("--format: \"" + word + "\" is not text, csv or pdf");
        } else {
            // Without --format the form follows the output file's name. When no form can be told,
            // Text is used.
            form = ReportFormForName(request_.outFile);
        }
        request_.reportForm = form.value_or(ReportFileForm::Text);
        // vemo stays free of any drawing toolkit; the window draws PDFs.
        if (request_.reportForm == ReportFileForm::Pdf)
            return Error("PDF reports are made by the window (VemoMngr); vemo writes text or csv");
        return true;
    }

    // Same rule as the password of `program`. It stays optional, and an absent one leaves the
    // request's password as it was.
    bool ReportPassword() {
        if (!options_.contains("--password")) return true;
        const std::string password = Value("--password");
        if (password.empty() || password.size() > PasswordField)
            return Error("--password: 1 to " + std::to_string(PasswordField) +
                         " characters (0 for none)");
        request_.password = password;
        return true;
    }

    // --ecr N, or N,N... when several are allowed.
    bool Registers(bool several) {
        if (!options_.contains("--ecr")) return Error(command_ + " needs --ecr");
        const std::string text = Value("--ecr");
        std::size_t start = 0;
        int count = 0;
        while (true) {
            // With no comma left, npos minus start still reaches past the end, and substr stops at
            // the end of the text.
            const std::size_t comma = text.find(',', start);
            const std::string item = text.substr(start, comma - start);
            const auto number = WholeNumber(item);
            // An empty item is refused too, so "1,,2", a trailing comma and "--ecr=" all fail
            // here.
            if (!number || *number < 1 || *number > EcrCount)
                return Error("--ecr: \"" + item + "\" is not a register number 1 to 8");
            // The register number itself is the index, so "--ecr 2,2" is caught on the second 2.
            if (request_.registers[*number])
                return Error("--ecr: register " + item + " named twice");
            request_.registers[*number] = true;
            ++count;
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        // The count is checked only after every item has parsed, so a bad item is reported before
        // a list that is too long.
        if (count > 1 && !several) return Error("--ecr: " + command_ + " takes one register");
        return true;
    }

    bool Seconds(const std::string& option, int least, int& into) {
        // An absent option leaves `into` untouched. A given one must lie from `least` to a day, so
        // "0" is refused for --timeout but allowed for --wait.
        if (!options_.contains(option)) return true;
        const auto number = WholeNumber(Value(option));
        if (!number || *number < least || *number > MaxSeconds)
            return Error(option + ": \"" + Value(option) + "\" is not a number of seconds " +
                         std::to_string(least) + " to " + std::to_string(MaxSeconds));
        into = *number;
        return true;
    }

    std::string Value(const std::string& option) const {
        const auto found = options_.find(option);
        return found == options_.end() ? std::string() : found->second;
    }

    // Returns false so that checks can end with "return Error(...)". A later error never replaces
    // the first one.
    bool Error(std::string text) {
        if (result_.error.empty()) result_.error = std::move(text);
        return false;
    }
    // With no text the error already kept stands. The request is reset so that no half-filled
    // request reaches the caller.
    ParsedArguments Fail(std::string text = {}) {
        if (!text.empty()) Error(std::move(text));
        result_.command = command_;
        result_.request.reset();
        return result_;
    }

    const std::vector<std::string>& args_;
    std::string command_;
    std::vector<std::string> positional_;
    std::map<std::string, std::string> options_;
    bool help_ = false;
    bool version_ = false;
    CliRequest request_;
    ParsedArguments result_;
};

} // namespace

// Builds and runs a fresh Parser for each call, so no state is shared between calls.
ParsedArguments ParseArguments(const std::vector<std::string>& args) {
    return Parser(args).Run();
}
