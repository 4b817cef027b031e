#pragma once

#include "backup/BackupArchive.h"
#include "backup/BackupRotation.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct BackupOutcome {
    std::string ArchivePath;          // the archive written
    std::vector<std::string> Removed; // older archives the rotation removed
    std::optional<FileError> Error;
    // The table is locked by a running station, which alone can copy it
    // between two bookings (see BackupHandover).
    bool TableHeldElsewhere = false;
};

// "backups/" in the data folder: where backups go unless told otherwise.
std::string DefaultBackupFolder(const std::string& dataFolder);

// One backup of the station's files into folder, then the rotation of the
// archives there. The table is copied first and at once, so that a caller
// that holds it (HeldHere) holds bookings off no longer than needed.
BackupOutcome TakeBackup(const BackupPlan& plan, const std::string& folder, TableHold hold,
                         std::time_t now, const BackupRotation& rotation = {});

// When a backup is asked of the program that holds the table: `vemo backup`
// leaves a request in the data folder, the running station takes the backup
// between two bookings and leaves the answer beside it.
namespace BackupHandover {
inline constexpr const char* RequestName = "backup.request";
inline constexpr const char* AnswerName = "backup.answer";
// Seconds after which a request is taken for one its asker left behind: it
// waits 30 s for the answer.
inline constexpr long long StaleAfter = 40;

std::optional<FileError> Ask(const std::string& dataFolder, const std::string& backupFolder);
// The outcome the station left, or nullopt while none is there.
std::optional<BackupOutcome> TakeAnswer(const std::string& dataFolder);
// The station's side: when a request waits, `take` runs with the folder
// asked for and its outcome is left as the answer. True when one was
// served.
bool Serve(const std::string& dataFolder,
           const std::function<BackupOutcome(const std::string& folder)>& take);
} // namespace BackupHandover
