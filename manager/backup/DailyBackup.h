#pragma once

#include "backup/StationBackup.h"

#include <ctime>
#include <optional>
#include <string>

// The station's own backups, into the backup folder with its rotation: each
// day at the first closing, so that the day's figures are safe once the
// registers are zeroed, and at start when the newest archive is older than
// a day (a station that was switched off, or a shop that did not close).
enum class DailyBackupOccasion {
    // Due when the folder has no archive, or its newest is a day old.
    Start,
    // Due at the first closing of each local day: the folder keeps the day
    // of the last one taken so ("closing-backup.day"), so a start backup
    // earlier that day does not stand in for it, and a window opened again
    // after the closing does not take it twice.
    FirstClosing,
};

// Why a backup is due now ("no backup in backups/ yet", "the newest backup
// is from 2026-12-11 09:15"), or nullopt when none is.
std::optional<std::string>
DailyBackupDue(const std::string& backupFolder, std::time_t now,
               DailyBackupOccasion occasion = DailyBackupOccasion::Start);

// Notes in the folder that the day's first closing is backed up, once its
// archive is written by other means (a BackupWorker); what went wrong.
std::optional<std::string> MarkClosingBackup(const std::string& backupFolder, std::time_t now);

struct DailyBackupResult {
    bool Due = false; // one was due, so it was tried
    std::string Why;  // as DailyBackupDue told it
    BackupOutcome Outcome;
    // "backup not taken: backups/: cannot be written (Permission denied)";
    // empty when all went well or none was due. A backup that fails stops
    // nothing else: the shell shows this and goes on.
    std::string Problem;
    bool Taken() const { return !Outcome.ArchivePath.empty(); }
};

// When a backup is due, takes it (with the rotation of the folder); never
// throws, whatever the folder.
DailyBackupResult RunDailyBackup(const BackupPlan& plan, const std::string& backupFolder,
                                 TableHold hold, std::time_t now, DailyBackupOccasion occasion,
                                 const BackupRotation& rotation = {});

// The one call for a closing, once its report is on disk: the day's first
// closing takes a backup into the data folder's "backups/". The program that
// closes holds the table and calls this between two bookings (HeldHere).
DailyBackupResult BackupAtClosing(const BackupPlan& plan, std::time_t now,
                                  TableHold hold = TableHold::HeldHere);

// The same at a program's start: a backup when the newest in "backups/" is
// older than a day.
DailyBackupResult BackupAtStart(const BackupPlan& plan, std::time_t now,
                                TableHold hold = TableHold::HeldHere);
