#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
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
    std::time_t When = 0; // as its name says
    // When the file was written, in nanoseconds since the epoch; 0 unknown.
    int64_t WrittenNs = 0;
};

// The time a backup counts by: its name's, or when it was written if that
// is earlier. A name one second ahead (two backups in one second) or an
// archive named in the future (a clock set back since, a file copied in)
// does not make it the newest.
std::time_t CountedTime(const DatedBackup& backup);
// Newest first: by counted time, then by when written.
bool NewerBackup(const DatedBackup& a, const DatedBackup& b);

// The backups that no rule keeps (local days, weeks starting Monday), never
// `keep` (the archive just written).
std::vector<std::string> BackupsToRemove(std::vector<DatedBackup> backups,
                                         const BackupRotation& rotation,
                                         const std::string& keep = {});

// Whose archives count in a folder several stations may share: those that
// carry the station's identity, and those named before identities only
// where they can be no other station's (its own folder).
struct BackupOwner {
    std::string Station;
    bool NamelessToo = false;
};

// The backups in folder (named by BackupFileName), oldest first: every
// station's, or the owner's.
std::vector<DatedBackup> BackupsIn(const std::string& folder,
                                   const std::optional<BackupOwner>& owner = std::nullopt);

// Removes what BackupsToRemove names among the owner's backups in folder;
// the paths removed.
std::vector<std::string> RotateBackups(const std::string& folder, const BackupRotation& rotation,
                                       const std::string& keep = {},
                                       const std::optional<BackupOwner>& owner = std::nullopt);
