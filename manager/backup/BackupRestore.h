#pragma once

#include "common/FileError.h"

#include <string>
#include <variant>
#include <vector>

struct RestoreResult {
    std::vector<std::string> Files; // the files put in place, full paths
    std::string TablePath;          // the restored article table, "" for none
};

// Puts a backup's files into a data folder, after checking the archive
// (every checksum) and opening every file of it as the station would. The
// data folder's files go into it, the article table and its companions into
// its "articles" folder and the configuration data files into "conf", and
// "Default.txt" then names those folders, so the restored folder is a
// station of its own. Each file is written beside and renamed; a table that
// a running station holds is never written over. Nothing is changed unless
// the whole archive checks.
std::variant<RestoreResult, FileError> RestoreBackup(const std::string& archivePath,
                                                     const std::string& dataFolder);

// The checks of a restore without the restore: the problems, each naming
// its member; empty when the archive is sound.
std::variant<std::vector<std::string>, FileError> VerifyBackup(const std::string& archivePath);
