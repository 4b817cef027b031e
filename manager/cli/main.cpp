// vemo: the station's command line, a second shell on the same core.
#include "audit/AuditTrail.h"
#include "cli/ArgumentParser.h"
#include "cli/ArticlesCommand.h"
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/FolderCommands.h"
#include "cli/HelpTexts.h"
#include "cli/HistoryCommand.h"
#include "cli/Interrupt.h"
#include "cli/WebCommand.h"
#include "startup/DataFolder.h"
#include "startup/InstallLayout.h"

#include "VemoVersion.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The data folder's audit trail for `vemo articles`, whose imports, price
// changes and undos are each one entry: installed before the command runs.
// Nothing when the command is another or no data folder can be had.
std::unique_ptr<AuditTrail> ArticlesTrail(const std::vector<std::string>& args,
                                          const std::string& programDir) {
    if (std::find(args.begin(), args.end(), "articles") == args.end()) return nullptr;
    std::string requested;
    for (std::size_t at = 0; at < args.size(); ++at) {
        if (args[at] == "--data" && at + 1 < args.size()) requested = args[at + 1];
        if (args[at].starts_with("--data=")) requested = args[at].substr(7);
    }
    if (!requested.empty() && !std::filesystem::is_directory(requested)) return nullptr;
    const DataFolders folders = ResolveDataFolders(programDir, requested);
    if (!folders.error.empty()) return nullptr;
    return std::make_unique<AuditTrail>(folders.data, "vemo");
}

int Help(const CliRequest& request) {
    const std::string text = request.helpTopic.empty() ? HelpTexts::Overview()
                                                       : HelpTexts::ForCommand(request.helpTopic);
    std::fputs(text.c_str(), stdout);
    return ExitCode::Success;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The article table in and out: a command of its own, without the registers.
    if (auto trail = ArticlesTrail(args, ProgramFolder(argv[0]))) {
        Audit::Install(trail.get());
        const auto done = RunArticlesIfAsked(args, ProgramFolder(argv[0]), stdout, stderr);
        Audit::Install(nullptr);
        for (const std::string& problem : trail->TakeProblems())
            std::fprintf(stderr, "vemo: %s\n", problem.c_str());
        if (done) return *done;
    } else if (auto done = RunArticlesIfAsked(args, ProgramFolder(argv[0]), stdout, stderr)) {
        return *done;
    }
    // The history needs no register, port or session: it has its own parser.
    if (IsHistoryCommand(args))
        return RunHistoryCommand(args, ProgramFolder(argv[0]), stdout, stderr);
    if (IsWebCommand(args))
        return RunWebCommand(args, ProgramFolder(argv[0]), stdin, stdout, stderr);
    const ParsedArguments parsed = ParseArguments(args);
    if (!parsed.request) {
        std::fprintf(stderr, "vemo: %s\n%s", parsed.error.c_str(),
                     HelpTexts::UsageLine(parsed.command).c_str());
        return ExitCode::Usage;
    }
    const CliRequest& request = *parsed.request;
    if (request.kind == CliRequest::Kind::Help) return Help(request);
    if (request.kind == CliRequest::Kind::Version) {
        std::printf("vemo %s\n", VemoVersion);
        return ExitCode::Success;
    }

    // The link library starts its capture when it opens the first port.
    if (!request.captureFile.empty()) ::setenv("VEMO_CAPTURE", request.captureFile.c_str(), 1);
    // The data folder's own files; no port is opened.
    if (request.kind == CliRequest::Kind::Folder)
        return RunFolderCommand(request, ProgramFolder(argv[0]));
    InstallInterruptHandler();
    CliSession session(request, ProgramFolder(argv[0]), stdout, stderr);
    if (auto failed = session.Start()) return *failed;
    switch (request.kind) {
    case CliRequest::Kind::Status:
        return RunStatus(session, request);
    case CliRequest::Kind::Read:
        return RunRead(session, request);
    case CliRequest::Kind::Program:
        return RunProgram(session, request);
    case CliRequest::Kind::Report:
        return RunReport(session, request);
    case CliRequest::Kind::Serve:
        return RunServe(session, request);
    default:
        return ExitCode::Usage;
    }
}
