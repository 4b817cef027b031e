#include "cli/FolderCommands.h"

#include "cli/ExitCode.h"
#include "startup/DataFolder.h"

#include <cstdio>
#include <filesystem>

namespace {

const char AuditUsage[] = "vemo [--data DIR] audit [--from WHEN] [--to WHEN] "
                          "[--format text|csv|json]\n"
                          "       vemo [--data DIR] audit verify [--newest HASH]";

const char AuditHelp[] =
    "Lists the audit log (audit.log in the data folder): every operator action\n"
    "that changes money, data or registers, with its time, the OS user and the\n"
    "host, the program (window or vemo), the registers and what was done.\n"
    "\n"
    "  --from WHEN      entries at or after WHEN: YYYY-MM-DD or\n"
    "                   YYYY-MM-DDTHH:MM[:SS], local time\n"
    "  --to WHEN        entries up to WHEN (a date alone: to the end of that day)\n"
    "  --format text|csv|json  text columns (default); CSV with the header\n"
    "                   time,user,program,action,ecr,details; or the entries as\n"
    "                   stored, one JSON object a line\n"
    "\n"
    "audit verify follows the chain of hashes from the first entry: each entry's\n"
    "hash covers the entry and the hash of the one before, so an entry changed\n"
    "or removed breaks it. With --newest HASH (a newest hash kept elsewhere,\n"
    "such as in the sales history) the log must reach that entry: a log cut\n"
    "short is found so. The chain makes tampering evident, not impossible.\n"
    "\n"
    "Exit status: 0 listed, or the chain holds; 1 the chain breaks (the first\n"
    "entry that does not follow is named); 2 bad arguments or a log that cannot\n"
    "be read.\n";

} // namespace

bool IsFolderCommand(const std::string& command) {
    return command == "audit";
}

bool IsFolderCommand(CliRequest::Kind kind) {
    return kind == CliRequest::Kind::Audit;
}

CliRequest::Kind FolderCommandKind(const std::string&) {
    return CliRequest::Kind::Audit;
}

std::string FolderCommandUsage(const std::string&) {
    return AuditUsage;
}

std::string FolderCommandSummary() {
    return "  audit            list the audit log; audit verify checks its chain\n";
}

std::string FolderCommandHelp(const std::string&) {
    return AuditHelp;
}

int RunFolderCommand(const CliRequest& request, const std::string& programDir) {
    // A mistyped --data must not quietly become a new, empty data folder.
    if (!request.dataDir.empty() && !std::filesystem::is_directory(request.dataDir)) {
        std::fprintf(stderr, "vemo: %s: no such folder\n", request.dataDir.c_str());
        return ExitCode::Usage;
    }
    const DataFolders folders = ResolveDataFolders(programDir, request.dataDir);
    if (!folders.error.empty()) {
        std::fprintf(stderr, "vemo: %s\n", folders.error.c_str());
        return ExitCode::Usage;
    }
    return RunAudit(request.commandWords, folders.data, stdout, stderr);
}
