#pragma once

#include "backup/BackupArchive.h"
#include "backup/BackupRotation.h"

#include <atomic>
#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <thread>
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

// One backup of the station's files into folder, then the rotation of this
// station's archives there, on the caller's thread: the snapshot (see
// BackupSnapshot), then the archive. A program that books and must go on
// answering the registers meanwhile uses a BackupWorker instead.
BackupOutcome TakeBackup(const BackupPlan& plan, const std::string& folder, TableHold hold,
                         std::time_t now, const BackupRotation& rotation = {});

// A backup taken by a program that books: the snapshot between two of its
// bookings, on its own thread (a few file copies by the kernel), the
// archive then written on a thread of the worker's, with bounded memory,
// while the program goes on selling. One at a time.
class BackupWorker {
  public:
    BackupWorker() = default;
    // A backup under way is cancelled (its ".part" removed) and waited for.
    ~BackupWorker();
    BackupWorker(const BackupWorker&) = delete;
    BackupWorker& operator=(const BackupWorker&) = delete;

    // Between two bookings (HeldHere) or with the table's lock taken for
    // the snapshot (TakeLock). nullopt once the archive is under way; the
    // outcome at once when the snapshot could not be taken (its audit
    // entry recorded) or a backup is already under way.
    std::optional<BackupOutcome> Start(const BackupPlan& plan, const std::string& folder,
                                       TableHold hold, std::time_t now,
                                       const BackupRotation& rotation = {});
    bool Busy() const { return thread_.joinable(); }
    // The outcome once the archive is written or failed, its audit entry
    // recorded on the calling thread; nullopt while it is under way or none
    // is.
    std::optional<BackupOutcome> TakeFinished();
    // Waits for the one under way; nullopt when none is.
    std::optional<BackupOutcome> Wait();
    // Asks the one under way to stop at its next piece (Wait then gives
    // its outcome: cancelled, its ".part" removed).
    void Cancel() { cancel_ = true; }

  private:
    std::thread thread_;
    std::atomic<bool> done_{false};
    std::atomic<bool> cancel_{false};
    BackupOutcome outcome_;
    std::string folder_;
};

// When a backup is asked of the program that holds the table: `vemo backup`
// leaves a request in the data folder, the running station takes the backup
// between two bookings and leaves the answer beside it.
namespace BackupHandover {
inline constexpr const char* RequestName = "backup.request";
inline constexpr const char* AnswerName = "backup.answer";
// Seconds after which a request is taken for one its asker left behind: it
// waits 30 s for the answer.
inline constexpr long long StaleAfter = 40;

// Leaves the request. The folder is named as the asker sees it; the
// station checks that it sees the same folder there (a service may have a
// /tmp or mounts of its own) and can write into it before it takes the
// request on.
std::optional<FileError> Ask(const std::string& dataFolder, const std::string& backupFolder);
// The outcome the station left, or nullopt while none is there.
std::optional<BackupOutcome> TakeAnswer(const std::string& dataFolder);
// The station's side: the folder of a request waiting, claimed. A request
// that cannot be carried out (unreadable, left behind, for a folder the
// station does not reach or cannot write) is answered at once, and nullopt
// returned, as when none waits.
std::optional<std::string> Claim(const std::string& dataFolder);
// The outcome of a claimed request, left for its asker.
void Answer(const std::string& dataFolder, const BackupOutcome& outcome);
// Claim, `take` with the folder asked for, Answer. True when one was
// claimed (answered or not).
bool Serve(const std::string& dataFolder,
           const std::function<BackupOutcome(const std::string& folder)>& take);
} // namespace BackupHandover
