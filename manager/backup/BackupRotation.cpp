/*
 * Decides which backup archives in a folder to delete under a daily, weekly and monthly retention
 * scheme, and deletes them. BackupsIn lists the folder's regular files whose names BackupTime can
 * date, optionally only one owner's, and reads each file's modification time in nanoseconds.
 * BackupsToRemove sorts them newest first by CountedTime and marks as kept the newest archive of
 * each of the most recent periods for each rule. Anything no rule keeps is removed by
 * RotateBackups, which reports only the deletions that succeeded.
 */
#include "backup/BackupRotation.h"

#include "backup/BackupArchive.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <sys/stat.h>

namespace {

std::tm Local(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    return local;
}

long DayKey(std::time_t when) {
    const std::tm t = Local(when);
    // Year times 1000 plus day of year (0 to 365), so each local day gets its own key: day 40 of
    // 2026 gives 2026040.
    return (t.tm_year + 1900L) * 1000 + t.tm_yday;
}

// The day number of the Monday that starts the week.
long WeekKey(std::time_t when) {
    std::tm t = Local(when);
    // tm_wday counts from Sunday as 0, so Sunday gives (0+6)%7 = 6 and steps back six days, while
    // Monday gives 0.
    const int sinceMonday = (t.tm_wday + 6) % 7;
    // A negative or zero day of month is allowed here: mktime normalizes it into the previous
    // month or year, and noon with isdst -1 keeps a daylight-saving shift from moving the result
    // onto another day.
    t.tm_mday -= sinceMonday;
    t.tm_hour = 12;
    t.tm_isdst = -1;
    return DayKey(std::mktime(&t));
}

long MonthKey(std::time_t when) {
    const std::tm t = Local(when);
    // Year times 100 plus month 0 to 11: March 2026 gives 202602.
    return (t.tm_year + 1900L) * 100 + t.tm_mon;
}

// Keeps the newest backup of each of the first `count` periods, newest
// first.
void KeepNewestOf(const std::vector<DatedBackup>& newestFirst, long (*period)(std::time_t),
                  int count, std::set<std::string>& kept) {
    std::set<long> seen;
    for (const DatedBackup& backup : newestFirst) {
        // The list is newest first, so the first backup seen in a period is its newest; a count of
        // 0 keeps nothing.
        if (static_cast<int>(seen.size()) >= count) break;
        if (seen.insert(period(CountedTime(backup))).second) kept.insert(backup.Path);
    }
}

} // namespace

std::time_t CountedTime(const DatedBackup& backup) {
    // 0 means the write time is unknown, so the name's time stands alone.
    if (backup.WrittenNs == 0) return backup.When;
    // A name saying 1000 s and a write at 999.5e9 ns count as 999.
    return std::min(backup.When, static_cast<std::time_t>(backup.WrittenNs / 1'000'000'000));
}

bool NewerBackup(const DatedBackup& a, const DatedBackup& b) {
    const std::time_t first = CountedTime(a), second = CountedTime(b);
    if (first != second) return first > second;
    if (a.WrittenNs != b.WrittenNs) return a.WrittenNs > b.WrittenNs;
    return a.When > b.When;
}

std::vector<std::string> BackupsToRemove(std::vector<DatedBackup> backups,
                                         const BackupRotation& rotation, const std::string& keep) {
    std::sort(backups.begin(), backups.end(), NewerBackup);
    std::set<std::string> kept;
    // Inserted before any rule, so the archive just written stays even when no rule would keep it.
    if (!keep.empty()) kept.insert(keep);
    KeepNewestOf(backups, DayKey, rotation.Daily, kept);
    KeepNewestOf(backups, WeekKey, rotation.Weekly, kept);
    KeepNewestOf(backups, MonthKey, rotation.Monthly, kept);
    std::vector<std::string> removed;
    for (const DatedBackup& backup : backups)
        if (!kept.contains(backup.Path)) removed.push_back(backup.Path);
    return removed;
}

std::vector<DatedBackup> BackupsIn(const std::string& folder,
                                   const std::optional<BackupOwner>& owner) {
    std::vector<DatedBackup> backups;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file()) continue;
        const auto when = BackupTime(entry.path().filename().string());
        if (!when) continue;
        if (owner) {
            const std::string station = *BackupStation(entry.path().filename().string());
            // Archives without a station in their name count only with NamelessToo; named ones
            // only when the station matches.
            if (station.empty() ? !owner->NamelessToo : station != owner->Station) continue;
        }
        struct stat status {};
        int64_t written = 0;
        // If stat fails, WrittenNs stays 0 and the backup counts by its name alone.
        if (::stat(entry.path().c_str(), &status) == 0)
            written = static_cast<int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 +
                      status.st_mtim.tv_nsec;
        backups.push_back({entry.path().string(), *when, written});
    }
    // The reversed comparator turns NewerBackup's newest-first order into oldest first.
    std::sort(backups.begin(), backups.end(),
              [](const DatedBackup& a, const DatedBackup& b) { return NewerBackup(b, a); });
    return backups;
}

std::vector<std::string> RotateBackups(const std::string& folder, const BackupRotation& rotation,
                                       const std::string& keep,
                                       const std::optional<BackupOwner>& owner) {
    std::vector<std::string> removed;
    for (const std::string& path : BackupsToRemove(BackupsIn(folder, owner), rotation, keep)) {
        std::error_code error;
        // A file that cannot be deleted stays and is left out of the returned list.
        if (std::filesystem::remove(path, error)) removed.push_back(path);
    }
    return removed;
}
