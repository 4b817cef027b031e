// vemo: the station's command line, a second shell on the same core.
#include "cli/ArgumentParser.h"
#include "cli/ArticlesCommand.h"
#include "cli/CliSession.h"
#include "cli/Commands.h"
#include "cli/ExitCode.h"
#include "cli/FolderCommands.h"
#include "cli/HelpTexts.h"
#include "cli/HistoryCommand.h"
#include "cli/Interrupt.h"
#include "startup/InstallLayout.h"

#include "VemoVersion.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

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
    if (auto done = RunArticlesIfAsked(args, ProgramFolder(argv[0]), stdout, stderr)) return *done;
    // The history needs no register, port or session: it has its own parser.
    if (IsHistoryCommand(args))
        return RunHistoryCommand(args, ProgramFolder(argv[0]), stdout, stderr);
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
