#pragma once

#include "cli/CliRequest.h"

#include <cstdio>
#include <string>
#include <vector>

// The commands that work on the data folder's own files (the audit log,
// backups) and open no port: each parses the words after its name itself.
bool IsFolderCommand(const std::string& command);

// Runs the command; the exit status.
int RunFolderCommand(const CliRequest& request, const std::string& programDir);

// The usage line of one command, of all of them for "" (without "usage: ").
std::string FolderCommandUsage(const std::string& command);
// Lines of the overview's command list.
std::string FolderCommandSummary();
// The help of one command.
std::string FolderCommandHelp(const std::string& command);

// `vemo audit`: list or verify the audit log of dataFolder (with its '/').
int RunAudit(const std::vector<std::string>& words, const std::string& dataFolder, std::FILE* out,
             std::FILE* err);

// `vemo backup`: an archive of the station's files, or --verify one.
int RunBackup(const std::vector<std::string>& words, const std::string& dataFolder, std::FILE* out,
              std::FILE* err);
// `vemo restore ARCHIVE`: the archive's files into dataFolder.
int RunRestore(const std::vector<std::string>& words, const std::string& dataFolder, std::FILE* out,
               std::FILE* err);
