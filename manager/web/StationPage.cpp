/*
 * Builds the station's health table for the owner: each row names one thing, shows its state and
 * is flagged bad when it needs attention. It checks the history, which is the chain server's
 * station count or the local history's last booking. It then checks whether the selling station
 * runs on the data folder and the serving unit's state from systemd. It also reports sales kept
 * because the disk refused them, the newest backup's age, the audit log's chain and the free disk
 * space. Text from files, the history or systemd is escaped before it enters a row.
 */
#include "audit/AuditLog.h"
#include "backup/BackupRotation.h"
#include "backup/StationBackup.h"
#include "common/StationPresence.h"
#include "common/WholeFile.h"
#include "web/HtmlText.h"
#include "web/ServiceStatus.h"
#include "web/WebHistory.h"
#include "web/WebPages.h"

#include <algorithm>
#include <mutex>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

// Whole units are rounded down: 150 seconds reads "2 minutes ago". Each unit is kept until two of
// the next, so 7199 seconds is still "119 minutes ago".
std::string Age(std::time_t then, std::time_t now) {
    const auto seconds = static_cast<long long>(now - then);
    if (seconds < 0) return "in the future (a clock set back?)";
    if (seconds < 120) return std::to_string(seconds) + " seconds ago";
    if (seconds < 2 * 3600) return std::to_string(seconds / 60) + " minutes ago";
    if (seconds < 2 * 86400) return std::to_string(seconds / 3600) + " hours ago";
    return std::to_string(seconds / 86400) + " days ago";
}

std::string LocalTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

// html goes in as it is, so callers escape their own text; only the label is escaped here.
std::string Row(const std::string& what, const std::string& html, bool bad = false) {
    return "<tr" + std::string(bad ? " class=\"bad\"" : "") + "><th>" + Html::Escape(what) +
           "</th><td>" + html + "</td></tr>";
}

// The audit log's chain, checked again only when the file changed: a
// year's log takes a while to follow and the page is asked often.
std::string AuditState(const std::string& path, bool& bad) {
    // The cache is shared by every request, so the mutex guards it; the stat itself runs before
    // the lock.
    static std::mutex mutex;
    static std::string lastKey, lastState;
    static bool lastBad = false;
    struct stat info {};
    // A missing log is not flagged and leaves the cache as it was.
    if (::stat(path.c_str(), &info) != 0) {
        bad = false;
        return "no audit log yet";
    }
    // The key combines size and modification time to the nanosecond: a change to either forces a
    // new verification.
    const std::string key = path + ":" + std::to_string(info.st_size) + ":" +
                            std::to_string(info.st_mtim.tv_sec) + "." +
                            std::to_string(info.st_mtim.tv_nsec);
    std::lock_guard lock(mutex);
    if (key == lastKey) {
        bad = lastBad;
        return lastState;
    }
    // A broken chain or an unreadable file marks the row bad; a torn tail is appended to the state
    // but does not set bad by itself.
    auto verdict = AuditLog(path).Verify();
    if (auto* error = std::get_if<FileError>(&verdict)) {
        lastBad = true;
        lastState = "cannot be read: " + error->Describe();
    } else {
        const AuditVerdict& found = std::get<AuditVerdict>(verdict);
        lastBad = !found.Holds;
        lastState = found.Holds ? "the chain holds (" + std::to_string(found.Entries) + " entries)"
                                : DescribeBreak(found);
        if (const std::string torn = DescribeTorn(found); !torn.empty()) lastState += "; " + torn;
    }
    lastKey = key;
    bad = lastBad;
    return lastState;
}

std::string FreeDisk(const std::string& folder, bool& bad) {
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0) {
        bad = true;
        return "not known (the folder cannot be read)";
    }
    // f_bavail counts the blocks an unprivileged process may use; under 512 MiB free marks the row
    // bad. Sizes are shown in decimal GB.
    const double free = static_cast<double>(disk.f_bavail) * static_cast<double>(disk.f_frsize);
    const double whole = static_cast<double>(disk.f_blocks) * static_cast<double>(disk.f_frsize);
    bad = free < 512.0 * 1024 * 1024;
    char text[96];
    std::snprintf(text, sizeof text, "%.1f GB free of %.1f GB", free / 1e9, whole / 1e9);
    return text;
}

} // namespace

WebResponse StationPage(const PageContext& context) {
    if (auto refused = RefuseOtherParams(context, {})) return *refused;
    const std::string& folder = context.Settings.DataFolder;
    std::string rows;

    // The history: readable, and its last booking.
    if (context.History.OnServer()) {
        // count(*) always yields one row, so [0][0] exists when the query succeeds.
        auto stations = context.History.Rows("SELECT count(*) FROM station", {});
        if (auto* error = std::get_if<std::string>(&stations))
            rows += Row("Chain's server", Html::Escape(*error), true);
        else
            rows +=
                Row("Chain's server",
                    "reached; " + Html::Escape(std::get<ResultRows>(stations)[0][0].value_or("0")) +
                        " stations");
    } else {
        auto last =
            context.History.Rows("SELECT stamp, ecr FROM booking ORDER BY seq DESC LIMIT 1", {});
        if (auto* error = std::get_if<std::string>(&last)) {
            rows += Row("Sales history", Html::Escape(*error), true);
        } else {
            rows += Row("Sales history", Html::Escape(context.History.Name()) + ": readable");
            const ResultRows& found = std::get<ResultRows>(last);
            rows += Row("Last booking",
                        found.empty() ? std::string("none yet")
                                      : Html::Escape(ShortStamp(found[0][0].value_or(""))) +
                                            ", register " + Html::Escape(found[0][1].value_or("")));
        }
    }

    // The station that sells: its mark on the folder, and what the service
    // says of itself (registers, sales the disk refused).
    const bool running = StationPresence::StationRunsOn(folder);
    rows +=
        Row("Station", running ? "running on this data folder" : "not running on this data folder",
            !running);
    // The service row is flagged when the unit is not active or its status mentions "not booked"
    // or "not open"; without an answer from systemd the registers row is shown unflagged.
    if (const auto service = ReadServiceState()) {
        rows +=
            Row("vemo-serve.service",
                Html::Escape(service->ActiveState) +
                    (service->StatusText.empty() ? "" : ": " + Html::Escape(service->StatusText)),
                service->ActiveState != "active" ||
                    service->StatusText.find("not booked") != std::string::npos ||
                    service->StatusText.find("not open") != std::string::npos);
    } else {
        rows += Row("Registers", "not known here (vemo-serve.service tells them to systemd)");
    }

    // Sales a stopped station kept because the disk refused them: booked at
    // its next start. (A running one counts them in its status, above.)
    if (const std::string table = ArticleTablePath(context.Settings); !table.empty()) {
        const std::string pending = table + ".pending";
        if (FileExists(pending))
            rows += Row("Sales not on disk",
                        "kept in " + Html::Escape(pending) + ": booked at the station's next start",
                        true);
        else
            rows += Row("Sales not on disk", "none kept beside " + Html::Escape(table));
    }

    // The newest backup.
    const std::string backups = DefaultBackupFolder(folder);
    std::vector<DatedBackup> found = BackupsIn(backups);
    if (found.empty()) {
        rows += Row("Last backup", "none in " + Html::Escape(backups), true);
    } else {
        // Picks the element no other precedes under NewerBackup's order; a backup counted more
        // than two days before context.Now marks the row bad.
        const DatedBackup& newest = *std::min_element(found.begin(), found.end(), NewerBackup);
        const std::time_t when = CountedTime(newest);
        rows +=
            Row("Last backup", Html::Escape(LocalTime(when)) + " (" + Age(when, context.Now) + ")",
                context.Now - when > 2 * 86400);
    }

    // bad is reused: AuditState and FreeDisk each set it on every path before their row reads it.
    bool bad = false;
    const std::string audit = AuditState(folder + AuditLog::FileName, bad);
    rows += Row("Audit trail", Html::Escape(audit), bad);
    const std::string disk = FreeDisk(folder, bad);
    rows += Row("Disk", Html::Escape(disk), bad);

    std::string body = "<p class=\"subtitle\">Data folder " + Html::Escape(folder) + "</p>";
    body +=
        "<div class=\"scroll\"><table class=\"state\"><tbody>" + rows + "</tbody></table></div>";
    return HtmlPage(context, "Station", "station", body);
}
