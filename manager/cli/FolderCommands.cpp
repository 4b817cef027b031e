/*
 * Runs one folder command. Only restore may create a missing --data folder first. Any other named
 * folder that is not a directory is refused with exit status 2. Then the data and program folders
 * are resolved, and the command's words and the data folder go to RunBackup, RunRestore,
 * RunRelease or RunAudit.
 */
#include "cli/FolderCommands.h"

#include "cli/ExitCode.h"
#include "cli/PortRelease.h"
#include "startup/DataFolder.h"

#include <cstdio>
#include <filesystem>

int RunFolderCommand(const CliRequest& request, const std::string& programDir) {
    // A restore may make its data folder; no other command may: a mistyped
    // --data must not quietly become a new, empty data folder.
    if (request.folderCommand == "restore" && !request.dataDir.empty()) {
        // Errors are ignored here because the is_directory check below reports a folder that could
        // not be made.
        std::error_code ignored;
        std::filesystem::create_directories(request.dataDir, ignored);
    }
    // An empty dataDir skips this check and leaves the choice of folder to ResolveDataFolders and
    // programDir.
    if (!request.dataDir.empty() && !std::filesystem::is_directory(request.dataDir)) {
        std::fprintf(stderr, "vemo: %s: no such folder\n", request.dataDir.c_str());
        return ExitCode::Usage;
    }
    // A resolution error, as a string, stops the command before any file of the folder is touched.
    const DataFolders folders = ResolveDataFolders(programDir, request.dataDir);
    if (!folders.error.empty()) {
        std::fprintf(stderr, "vemo: %s\n", folders.error.c_str());
        return ExitCode::Usage;
    }
    if (request.folderCommand == "backup")
        return RunBackup(request.commandWords, folders.data, stdout, stderr);
    if (request.folderCommand == "restore")
        return RunRestore(request.commandWords, folders.data, stdout, stderr);
    if (request.folderCommand == "release")
        return RunRelease(request.commandWords, folders.data, stdout, stderr);
    // Every name other than backup, restore or release reaches audit. That is sound only because
    // callers pass names accepted by IsFolderCommand.
    return RunAudit(request.commandWords, folders.data, stdout, stderr);
}
