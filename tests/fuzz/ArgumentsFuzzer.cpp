// The command line of `vemo`, any words: the input split at NUL bytes into
// arguments. Every outcome is a checked request or a reason, never both,
// and a request holds only what the commands can run with.
#include "FuzzSupport.h"

#include "cli/ArgumentParser.h"
#include "cli/FolderCommands.h"
#include "cli/HelpTexts.h"
#include "engine/CommandCode.h"
#include "engine/programming/ConfigureCommands.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find('\0', start);
        words.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return words;
        start = end + 1;
    }
}

int Registers(const CliRequest& request) {
    int count = 0;
    for (bool named : request.registers)
        count += named ? 1 : 0;
    return count;
}

bool Digits(const std::string& text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

void CheckRequest(const CliRequest& request) {
    using Kind = CliRequest::Kind;
    if (request.kind == Kind::Help) {
        fuzz::Require(request.helpTopic.empty() ||
                          !HelpTexts::ForCommand(request.helpTopic).empty(),
                      "help for a command that has none");
        return;
    }
    if (request.kind == Kind::Version) return;
    // The commands on the data folder's files parse their own words; the
    // shared options and --help never reach them.
    if (request.kind == Kind::Folder) {
        fuzz::Require(IsFolderCommand(request.folderCommand), "a folder command that is none");
        for (const std::string& word : request.commandWords) {
            const std::string option = word.substr(0, word.find('='));
            fuzz::Require(option != "--help" && option != "--data" && option != "--capture",
                          "a shared option handed to a command");
        }
        return;
    }
    fuzz::Require(request.timeoutSeconds >= 0 && request.timeoutSeconds <= 86400,
                  "a time beyond a day");
    if (request.kind == Kind::Status || request.kind == Kind::Serve) return;
    fuzz::Require(request.timeoutSeconds >= 1, "a transfer without time");
    const int registers = Registers(request);
    if (request.kind == Kind::Read) {
        fuzz::Require(registers == 1, "a read of other than one register");
        fuzz::Require(request.command >= Command::GetPlu &&
                          request.command <= Command::GetCurrencies,
                      "a read that runs no Get Data command");
        return;
    }
    if (request.kind == Kind::Report) {
        fuzz::Require(registers >= 1, "a report of no register");
        fuzz::Require(request.command >= Command::TotalSalesReport &&
                          request.command <= Command::CashiersReport,
                      "a report that runs no report command");
        fuzz::Require(!request.zero || !request.outFile.empty(), "zeroing without a saved report");
        fuzz::Require(request.reportForm != ReportFileForm::Pdf,
                      "a PDF the command line cannot make");
        return;
    }
    fuzz::Require(registers >= 1, "programming no register");
    fuzz::Require(ModeForCommand(request.command).has_value(),
                  "programming that runs no Configure command");
    fuzz::Require(!request.inFile.empty(), "programming without a file");
    if (request.password)
        fuzz::Require(!request.password->empty() && request.password->size() <= 9,
                      "a password beyond its field");
    if (request.serviceCode)
        fuzz::Require(Digits(*request.serviceCode), "a service code that is no number");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::vector<std::string> args =
        size == 0 ? std::vector<std::string>{} : Words({reinterpret_cast<const char*>(data), size});
    const ParsedArguments parsed = ParseArguments(args);
    fuzz::Require(parsed.request.has_value() == parsed.error.empty(),
                  "a request and a reason, or neither");
    if (parsed.request) CheckRequest(*parsed.request);
    return 0;
}
