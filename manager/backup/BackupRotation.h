#pragma once

#include <ctime>
#include <string>
#include <vector>

// How many backups stay: the newest of each of the last Daily days that
// have one, of the last Weekly weeks and of the last Monthly months.
struct BackupRotation {
    int Daily = 7;
    int Weekly = 4;
    int Monthly = 12;
};

struct DatedBackup {
    std::string Path;
    std::time_t When = 0;
};

// The backups that no rule keeps (local days, weeks starting Monday).
std::vector<std::string> BackupsToRemove(std::vector<DatedBackup> backups,
                                         const BackupRotation& rotation);

// The station's backups in folder (named by BackupFileName), oldest first.
std::vector<DatedBackup> BackupsIn(const std::string& folder);

// Removes what BackupsToRemove names in folder; the paths removed.
std::vector<std::string> RotateBackups(const std::string& folder, const BackupRotation& rotation);
