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

BackupOutcome Take(const BackupPlan& plan, const std::string& folder, TableHold hold,
                   std::time_t now, const BackupRotation& rotation) {
    BackupOutcome outcome;
    TableCopy table = CopyTableFiles(plan, hold);
    if (table.HeldElsewhere) {
        outcome.TableHeldElsewhere = true;
        return outcome;
    }
    if (table.Error) {
        outcome.Error = table.Error;
        return outcome;
    }
    auto others = CopyStationFiles(plan);
    if (auto* error = std::get_if<FileError>(&others)) {
        outcome.Error = *error;
        return outcome;
    }
    auto members = std::move(table.Members);
    for (ArchiveMember& member : std::get<std::vector<ArchiveMember>>(others))
        members.push_back(std::move(member));
    auto written = WriteBackup(folder, std::move(members), now);
    if (auto* error = std::get_if<FileError>(&written)) {
        outcome.Error = *error;
        return outcome;
    }
    outcome.ArchivePath = std::get<std::string>(written);
    outcome.Removed = RotateBackups(folder, rotation, outcome.ArchivePath);
    // Whoever asked for it, the program that took it says so in its log.
    Audit::Record(AuditAction::Backup, "", outcome.ArchivePath);
    return outcome;
}

} // namespace

BackupOutcome TakeBackup(const BackupPlan& plan, const std::string& folder, TableHold hold,
                         std::time_t now, const BackupRotation& rotation) {
    BackupOutcome outcome = Take(plan, folder, hold, now, rotation);
    // One that failed is on record too: a gap in the backups has a reason.
    if (outcome.Error)
        Audit::Record(AuditAction::Backup, "",
                      "not taken into " + folder + ": " + outcome.Error->Describe());
    return outcome;
}

namespace BackupHandover {

std::optional<FileError> Ask(const std::string& dataFolder, const std::string& backupFolder) {
    std::error_code ignored;
    fs::remove(dataFolder + AnswerName, ignored);
    return WriteWhole(dataFolder + RequestName,
                      backupFolder + "\nat=" + std::to_string(std::time(nullptr)) + "\n");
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

bool Serve(const std::string& dataFolder,
           const std::function<BackupOutcome(const std::string& folder)>& take) {
    const std::string request = dataFolder + RequestName;
    if (::access(request.c_str(), F_OK) != 0) return false;
    // Claimed by renaming: a second station on the same folder (which could
    // not hold the same table anyway) does not take it twice.
    const std::string claimed = request + ".taken";
    if (::rename(request.c_str(), claimed.c_str()) != 0) return false;
    auto content = ReadWholeFile(claimed);
    std::error_code ignored;
    fs::remove(claimed, ignored);
    std::string folder;
    std::optional<long long> asked;
    // A request that cannot be read is not taken as one for the default
    // folder: the asker named another.
    if (auto* error = std::get_if<FileError>(&content)) {
        WriteWhole(dataFolder + AnswerName,
                   "error\nthe request cannot be read: " + error->Message + "\n");
        return true;
    }
    if (auto* text = std::get_if<std::string>(&content)) {
        folder = text->substr(0, text->find('\n'));
        if (const auto at = text->find("\nat="); at != std::string::npos)
            if (long long value = 0;
                std::from_chars(text->data() + at + 4, text->data() + text->size(), value).ec ==
                std::errc())
                asked = value;
    }
    if (folder.empty()) folder = DefaultBackupFolder(dataFolder);
    // A request its asker no longer waits for (interrupted, or left from
    // before a restart) is answered, not carried out.
    const long long wall = std::time(nullptr);
    if (!asked || wall - *asked > StaleAfter || *asked - wall > StaleAfter) {
        WriteWhole(dataFolder + AnswerName, "error\na request left behind is not carried out\n");
        return true;
    }
    const BackupOutcome outcome = take(folder);
    const std::string answer = outcome.Error ? "error\n" + outcome.Error->Describe() + "\n"
                                             : "ok\n" + outcome.ArchivePath + "\n";
    WriteWhole(dataFolder + AnswerName, answer);
    return true;
}

} // namespace BackupHandover
