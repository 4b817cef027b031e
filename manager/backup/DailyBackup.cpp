/*
 * Decides whether the station's daily backup is due and takes it. At the first closing, the day
 * stored in a stamp file in the backup folder is compared with today's local date; at start, the
 * newest archive's counted time is compared with now. RunDailyBackup asks DailyBackupDue, calls
 * TakeBackup when it is due, turns a held table or an error into a Problem text, and writes the
 * stamp only after a first-closing backup succeeded. BackupAtClosing and BackupAtStart run it on
 * the data folder's default backup folder with the default rotation.
 */
#include "backup/DailyBackup.h"

#include "backup/BackupRotation.h"
#include "common/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <unistd.h>

namespace {

constexpr std::time_t Day = 24 * 60 * 60;
constexpr const char* ClosingStampName = "closing-backup.day";

std::string LocalText(std::time_t when, const char* format) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

std::string DayText(std::time_t when) {
    return LocalText(when, "%Y-%m-%d");
}

std::string StampPath(const std::string& backupFolder) {
    std::string path = backupFolder;
    // An empty folder gets no slash, so the stamp is then named relative to the working directory.
    if (!path.empty() && path.back() != '/') path += '/';
    return path + ClosingStampName;
}

// The day of the last closing backup, as the folder keeps it.
std::string ClosingStamp(const std::string& backupFolder) {
    auto content = ReadWholeFile(StampPath(backupFolder));
    // Only the first line counts; a missing or unreadable stamp gives "", which matches no date,
    // so the closing backup is due.
    if (auto* text = std::get_if<std::string>(&content)) return text->substr(0, text->find('\n'));
    return {};
}

std::optional<std::string> WriteClosingStamp(const std::string& backupFolder, std::time_t now) {
    const std::string path = StampPath(backupFolder);
    // The stamp is written to a ".part" file and renamed over the real one, so a reader finds the
    // old day or the new one, never half a line.
    const std::string beside = path + ".part";
    const std::string text = DayText(now) + "\n";
    const int fd = ::open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0640);
    bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // close can report a write error, so its result is counted as well.
    if (fd >= 0) ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(beside.c_str(), path.c_str()) == 0) return std::nullopt;
    return path + ": cannot be written (" + std::strerror(errno) + ")";
}

} // namespace

std::optional<std::string> DailyBackupDue(const std::string& backupFolder, std::time_t now,
                                          DailyBackupOccasion occasion) {
    if (occasion == DailyBackupOccasion::FirstClosing) {
        // Both sides are local "YYYY-MM-DD" texts, so a second closing on the same day finds its
        // own stamp and takes no backup.
        if (ClosingStamp(backupFolder) == DayText(now)) return std::nullopt;
        return "first closing of " + DayText(now);
    }
    const auto backups = BackupsIn(backupFolder);
    if (backups.empty()) return "no backup in " + backupFolder + " yet";
    // An archive dated ahead of the clock (set back since, or a file copied
    // in) stands for no backup of today: the newest one not in the future
    // counts, and the one ahead is named.
    std::optional<std::time_t> newest;
    std::optional<DatedBackup> ahead;
    for (const DatedBackup& backup : backups) {
        const std::time_t when = CountedTime(backup);
        // A minute of grace: an archive up to 60 s ahead still counts; later ones go to ahead,
        // which ends as the last such archive in BackupsIn's oldest-first order.
        if (when > now + 60)
            ahead = backup;
        else if (!newest || when > *newest)
            newest = when;
    }
    // Newest at 10:00 yesterday and now 09:00 today is 23 hours, under Day, so nothing is due.
    if (newest && now - *newest < Day) return std::nullopt;
    // newest is empty only when every archive is dated ahead of the clock.
    std::string why = newest ? "the newest backup is from " + LocalText(*newest, "%Y-%m-%d %H:%M")
                             : "no backup in " + backupFolder + " before now";
    if (ahead)
        why += "; " + std::filesystem::path(ahead->Path).filename().string() +
               " is dated ahead of the clock";
    return why;
}

std::optional<std::string> MarkClosingBackup(const std::string& backupFolder, std::time_t now) {
    return WriteClosingStamp(backupFolder, now);
}

DailyBackupResult RunDailyBackup(const BackupPlan& plan, const std::string& backupFolder,
                                 TableHold hold, std::time_t now, DailyBackupOccasion occasion,
                                 const BackupRotation& rotation) {
    DailyBackupResult result;
    auto why = DailyBackupDue(backupFolder, now, occasion);
    // Nothing due: the result stays with Due false and no archive is tried.
    if (!why) return result;
    result.Due = true;
    result.Why = std::move(*why);
    result.Outcome = TakeBackup(plan, backupFolder, hold, now, rotation);
    // A table held by another program is reported first, before any error the outcome also
    // carries.
    if (result.Outcome.TableHeldElsewhere)
        result.Problem = "backup not taken: the article table is held by another program";
    else if (result.Outcome.Error)
        result.Problem = "backup not taken: " + result.Outcome.Error->Describe();
    else if (occasion == DailyBackupOccasion::FirstClosing)
        // The archive is there; without the stamp the next closing of the
        // day only takes one more.
        if (auto problem = WriteClosingStamp(backupFolder, now))
            result.Problem = "backup taken, but " + *problem;
    return result;
}

DailyBackupResult BackupAtClosing(const BackupPlan& plan, std::time_t now, TableHold hold) {
    // Start and closing share the folder and the default rotation; only the occasion differs.
    return RunDailyBackup(plan, DefaultBackupFolder(plan.DataFolder), hold, now,
                          DailyBackupOccasion::FirstClosing);
}

DailyBackupResult BackupAtStart(const BackupPlan& plan, std::time_t now, TableHold hold) {
    return RunDailyBackup(plan, DefaultBackupFolder(plan.DataFolder), hold, now,
                          DailyBackupOccasion::Start);
}
