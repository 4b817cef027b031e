#pragma once

#include "common/FileError.h"

#include <ctime>
#include <string>
#include <variant>
#include <vector>

struct RestoreOptions {
    // Restore over data in the folder that is newer than the archive's.
    bool Force = false;
    // Names the folder the replaced files are moved to; 0: now.
    std::time_t Now = 0;
};

struct RestoreResult {
    std::vector<std::string> Files; // the files put in place, full paths
    std::string TablePath;          // the restored article table, "" for none
    // The files the restore replaced, each moved aside (never deleted) into
    // AsideFolder, by their names in the data folder.
    std::vector<std::string> Replaced;
    std::string AsideFolder;
    // What is wrong with the archive's audit log: restored all the same, as
    // evidence, and said.
    std::vector<std::string> LogFlags;
    // The table "Default.txt" named before, when the restore switched it to
    // the restored one.
    std::string FormerTable;
};

// Puts a backup's files into a data folder, after checking the archive
// (every checksum) and opening every file of it as the station would. The
// data folder's files go into it, the article table and its companions into
// its "articles" folder and the configuration data files into "conf", and
// "Default.txt" then names those folders, so the restored folder is a
// station of its own. Each file is written beside and renamed; a file it
// replaces is moved aside first. Refused while a station runs on the folder
// (or holds the table "Default.txt" names), and over data newer than the
// archive's unless forced. Nothing is changed unless the whole archive
// checks; a break in its audit log is flagged, not refused.
std::variant<RestoreResult, FileError> RestoreBackup(const std::string& archivePath,
                                                     const std::string& dataFolder,
                                                     const RestoreOptions& options = {});

// The checks of a restore without the restore: the problems, each naming
// its member; empty when the archive is sound. With logFlags, a break in the
// audit log's chain goes there instead of into the problems.
std::variant<std::vector<std::string>, FileError>
VerifyBackup(const std::string& archivePath, std::vector<std::string>* logFlags = nullptr);
