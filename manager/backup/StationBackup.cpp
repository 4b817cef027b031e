#include "backup/StationBackup.h"

#include "audit/AuditEntry.h"
#include "audit/AuditTrail.h"

#include "common/WholeFile.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Written beside and renamed, so that the other side never reads half of it.
std::optional<FileError> WriteWhole(const std::string& path, const std::string& text) {
    const std::string beside = path + ".part";
    // Readable by all: a request written by root (sudo) is read by the
    // service's own user, and names only a folder.
    const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool ok = fd >= 0 && ::fchmod(fd, 0644) == 0 &&
              ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(beside.c_str(), path.c_str()) != 0)
        return FileError{path, 0, "cannot be written (" + std::string(std::strerror(errno)) + ")"};
    return std::nullopt;
}

} // namespace

std::string DefaultBackupFolder(const std::string& dataFolder) {
    return dataFolder + "backups/";
}

namespace {

std::string WithSlash(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// This station's archives in folder: in its own folder, the nameless ones
// of before identities too.
BackupOwner OwnerIn(const BackupPlan& plan, const std::string& folder, const std::string& station) {
    std::error_code error;
    const bool own =
        std::filesystem::equivalent(WithSlash(folder), DefaultBackupFolder(plan.DataFolder), error);
    return {station, own};
}

void RecordOutcome(const std::string& folder, const BackupOutcome& outcome) {
    // Whoever asked for it, the program that took it says so in its log;
    // one that failed is on record too: a gap in the backups has a reason.
    if (outcome.Error)
        Audit::Record(AuditAction::Backup, "",
                      "not taken into " + folder + ": " + outcome.Error->Describe());
    else if (!outcome.ArchivePath.empty())
        Audit::Record(AuditAction::Backup, "", outcome.ArchivePath);
}

BackupOutcome FromSnapshot(SnapshotTaken& taken) {
    BackupOutcome outcome;
    outcome.TableHeldElsewhere = taken.HeldElsewhere;
    outcome.Error = taken.Error;
    return outcome;
}

BackupOutcome Write(BackupSnapshot& snapshot, const BackupOwner& owner, const std::string& folder,
                    const BackupRotation& rotation, const std::atomic<bool>* cancel) {
    BackupOutcome outcome;
    auto written = WriteSnapshot(snapshot, cancel);
    if (auto* error = std::get_if<FileError>(&written)) {
        outcome.Error = *error;
        return outcome;
    }
    outcome.ArchivePath = std::get<std::string>(written);
    outcome.Removed = RotateBackups(folder, rotation, outcome.ArchivePath, owner);
    return outcome;
}

} // namespace

BackupOutcome TakeBackup(const BackupPlan& plan, const std::string& folder, TableHold hold,
                         std::time_t now, const BackupRotation& rotation) {
    SnapshotTaken taken = TakeSnapshot(plan, folder, hold, now);
    BackupOutcome outcome = FromSnapshot(taken);
    if (taken.Snapshot)
        outcome = Write(*taken.Snapshot, OwnerIn(plan, folder, taken.Snapshot->StationId()), folder,
                        rotation, nullptr);
    RecordOutcome(folder, outcome);
    return outcome;
}

BackupWorker::~BackupWorker() {
    cancel_ = true;
    if (thread_.joinable()) thread_.join();
}

std::optional<BackupOutcome> BackupWorker::Start(const BackupPlan& plan, const std::string& folder,
                                                 TableHold hold, std::time_t now,
                                                 const BackupRotation& rotation) {
    if (Busy()) {
        BackupOutcome busy;
        busy.Error = FileError{folder, 0, "not taken: another backup is under way"};
        return busy;
    }
    SnapshotTaken taken = TakeSnapshot(plan, folder, hold, now);
    if (!taken.Snapshot) {
        BackupOutcome outcome = FromSnapshot(taken);
        RecordOutcome(folder, outcome);
        return outcome;
    }
    done_ = false;
    cancel_ = false;
    folder_ = folder;
    const BackupOwner owner = OwnerIn(plan, folder, taken.Snapshot->StationId());
    thread_ =
        std::thread([this, snapshot = std::shared_ptr<BackupSnapshot>(std::move(taken.Snapshot)),
                     owner, folder, rotation] {
            outcome_ = Write(*snapshot, owner, folder, rotation, &cancel_);
            done_.store(true, std::memory_order_release);
        });
    return std::nullopt;
}

std::optional<BackupOutcome> BackupWorker::TakeFinished() {
    if (!thread_.joinable() || !done_.load(std::memory_order_acquire)) return std::nullopt;
    thread_.join();
    RecordOutcome(folder_, outcome_);
    return std::move(outcome_);
}

std::optional<BackupOutcome> BackupWorker::Wait() {
    if (!thread_.joinable()) return std::nullopt;
    thread_.join();
    RecordOutcome(folder_, outcome_);
    return std::move(outcome_);
}

namespace BackupHandover {

namespace {

// The folder itself or, when it is not there yet, the nearest folder above
// it that is: what the asker and the station can both look at.
std::string NearestThere(const std::string& folder) {
    std::filesystem::path at = std::filesystem::path(folder).lexically_normal();
    std::error_code error;
    while (!std::filesystem::is_directory(at, error) && at.has_relative_path())
        at = at.parent_path();
    return at.string();
}

std::string UserName() {
    if (const passwd* user = ::getpwuid(::geteuid())) return user->pw_name;
    return "uid " + std::to_string(::geteuid());
}

// Why the station cannot take a backup into folder, or "" when it can: the
// folder the asker saw (device and inode of `seen`, the nearest folder
// there) must be the one the station sees, and the station must be able to
// make the folder and write into it.
std::string CannotReach(const std::string& folder, const std::string& seen) {
    if (!seen.empty()) {
        std::istringstream words(seen);
        unsigned long long device = 0, inode = 0;
        std::string path;
        words >> device >> inode;
        std::getline(words >> std::ws, path);
        struct stat status {};
        const bool there = !path.empty() && ::stat(path.c_str(), &status) == 0;
        const int why = errno;
        if (!path.empty() && !there && why != ENOENT && why != ENOTDIR)
            return folder + ": the station (user " + UserName() + ") cannot reach " + path + " (" +
                   std::strerror(why) + ")";
        if (!path.empty() && (!there || status.st_dev != device || status.st_ino != inode))
            return folder +
                   ": the station does not see the folder you see there (it runs with a /tmp "
                   "or mounts of its own): name a folder it shares with you, such as one "
                   "under the data folder";
    }
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    std::string probe = WithSlash(folder) + ".vemo-write-check-XXXXXX";
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        const std::string why = made ? made.message() : std::string(std::strerror(errno));
        return folder + ": the station (user " + UserName() + ") cannot write there (" + why + ")";
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return {};
}

// The folder of a request waiting, claimed; `claimed` whether one waited.
std::optional<std::string> ClaimRequest(const std::string& dataFolder, bool& claimed) {
    claimed = false;
    const std::string request = dataFolder + RequestName;
    if (::access(request.c_str(), F_OK) != 0) return std::nullopt;
    // Claimed by renaming: a second station on the same folder (which could
    // not hold the same table anyway) does not take it twice.
    const std::string taken = request + ".taken";
    if (::rename(request.c_str(), taken.c_str()) != 0) return std::nullopt;
    claimed = true;
    auto content = ReadWholeFile(taken);
    std::error_code ignored;
    fs::remove(taken, ignored);
    // A request that cannot be read is not taken as one for the default
    // folder: the asker named another.
    if (auto* error = std::get_if<FileError>(&content)) {
        WriteWhole(dataFolder + AnswerName,
                   "error\nthe request cannot be read: " + error->Message + "\n");
        return std::nullopt;
    }
    const std::string& text = std::get<std::string>(content);
    std::string folder = text.substr(0, text.find('\n'));
    std::optional<long long> asked;
    std::string seen;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("at=", 0) == 0) {
            long long value = 0;
            if (std::from_chars(line.data() + 3, line.data() + line.size(), value).ec ==
                std::errc())
                asked = value;
        } else if (line.rfind("seen=", 0) == 0) {
            seen = line.substr(5);
        }
    }
    if (folder.empty()) folder = DefaultBackupFolder(dataFolder);
    // A request its asker no longer waits for (interrupted, or left from
    // before a restart) is answered, not carried out.
    const long long wall = std::time(nullptr);
    if (!asked || wall - *asked > StaleAfter || *asked - wall > StaleAfter) {
        WriteWhole(dataFolder + AnswerName, "error\na request left behind is not carried out\n");
        return std::nullopt;
    }
    if (const std::string why = CannotReach(folder, seen); !why.empty()) {
        WriteWhole(dataFolder + AnswerName, "error\n" + why + "\n");
        return std::nullopt;
    }
    return folder;
}

} // namespace

std::optional<FileError> Ask(const std::string& dataFolder, const std::string& backupFolder) {
    std::error_code ignored;
    fs::remove(dataFolder + AnswerName, ignored);
    std::string text = backupFolder + "\nat=" + std::to_string(std::time(nullptr)) + "\n";
    const std::string there = NearestThere(backupFolder);
    if (struct stat status{}; !there.empty() && ::stat(there.c_str(), &status) == 0)
        text += "seen=" + std::to_string(static_cast<unsigned long long>(status.st_dev)) + " " +
                std::to_string(static_cast<unsigned long long>(status.st_ino)) + " " + there + "\n";
    return WriteWhole(dataFolder + RequestName, text);
}

std::optional<BackupOutcome> TakeAnswer(const std::string& dataFolder) {
    const std::string path = dataFolder + AnswerName;
    auto content = ReadWholeFile(path);
    if (!std::holds_alternative<std::string>(content)) return std::nullopt;
    const std::string& text = std::get<std::string>(content);
    std::error_code ignored;
    fs::remove(path, ignored);
    BackupOutcome outcome;
    const std::size_t end = text.find('\n');
    const std::string word = text.substr(0, end);
    std::string rest = end == std::string::npos ? std::string() : text.substr(end + 1);
    while (!rest.empty() && rest.back() == '\n')
        rest.pop_back();
    if (word == "ok")
        outcome.ArchivePath = rest;
    else
        outcome.Error =
            FileError{"", 0, rest.empty() ? "the station could not take the backup" : rest};
    return outcome;
}

std::optional<std::string> Claim(const std::string& dataFolder) {
    bool claimed = false;
    return ClaimRequest(dataFolder, claimed);
}

void Answer(const std::string& dataFolder, const BackupOutcome& outcome) {
    const std::string answer = outcome.Error ? "error\n" + outcome.Error->Describe() + "\n"
                                             : "ok\n" + outcome.ArchivePath + "\n";
    WriteWhole(dataFolder + AnswerName, answer);
}

bool Serve(const std::string& dataFolder,
           const std::function<BackupOutcome(const std::string& folder)>& take) {
    bool claimed = false;
    if (const auto folder = ClaimRequest(dataFolder, claimed)) Answer(dataFolder, take(*folder));
    return claimed;
}

} // namespace BackupHandover
