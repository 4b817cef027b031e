/*
 * Stamps each action with the user, host and program fixed at construction and a time from an
 * injectable clock, then appends it to the data folder's AuditLog. With waiting off, entries pass
 * through queued_, which non-blocking appends drain oldest first, stopping at the first one the
 * lock refuses. A failed write becomes a line in problems_. The Audit functions reach one trail
 * through a bare pointer.
 */
#include "audit/AuditTrail.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

// User and host are looked up once, here. Without a clock, wall time is read when Record runs, so
// a queued entry keeps the time it was recorded.
AuditTrail::AuditTrail(const std::string& dataFolder, std::string program, WallClock now)
    : log_(dataFolder + AuditLog::FileName), program_(std::move(program)), user_(CurrentUser()),
      station_(HostName()), now_(now ? std::move(now) : [] { return std::time(nullptr); }) {}

bool AuditTrail::Record(std::string_view action, std::string_view ecr, std::string_view details) {
    AuditEntry entry;
    entry.Time = AuditEntry::TimeText(now_());
    entry.User = user_;
    entry.Station = station_;
    entry.Program = program_;
    entry.Action = action;
    entry.Ecr = ecr;
    entry.Details = details;
    if (!waitForLock_) {
        queued_.push_back(std::move(entry));
        // Success means this drain added no problem, whichever entry it came from; an entry left
        // queued behind the lock counts as recorded.
        const std::size_t problems = problems_.size();
        WriteQueued(false);
        return problems_.size() == problems;
    }
    const auto written = log_.Append(std::move(entry));
    if (const auto* error = std::get_if<FileError>(&written)) {
        problems_.push_back(error->Describe() + ": " + std::string(action) + " not recorded");
        return false;
    }
    return true;
}

AuditTrail::~AuditTrail() {
    WriteQueued(true);
}

void AuditTrail::WriteQueued(bool wait) {
    while (!queued_.empty()) {
        // Copied, not moved out: a refused lock must leave the entry in place, and a failed write
        // still needs its Action for the message.
        AuditEntry entry = queued_.front();
        auto written =
            wait ? std::optional(log_.Append(std::move(entry))) : log_.TryAppend(std::move(entry));
        if (!written) return;
        if (const auto* error = std::get_if<FileError>(&*written))
            problems_.push_back(error->Describe() + ": " + queued_.front().Action +
                                " not recorded");
        // A failed write is reported and dropped, never retried, so one bad entry cannot hold up
        // those behind it.
        queued_.pop_front();
    }
}

std::vector<std::string> AuditTrail::TakeProblems() {
    std::vector<std::string> taken;
    taken.swap(problems_);
    return taken;
}

std::string AuditTrail::CurrentUser() {
    std::string name = "uid " + std::to_string(::getuid());
    if (const struct passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_name)
        name = entry->pw_name;
    else if (const char* user = std::getenv("USER"); user && *user)
        name = user;
    // Root through sudo is somebody: name who ran it.
    if (const char* sudoUser = std::getenv("SUDO_USER"); ::getuid() == 0 && sudoUser && *sudoUser)
        name += " (sudo by " + std::string(sudoUser) + ")";
    return name;
}

std::string AuditTrail::HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
    return name;
}

namespace {
AuditTrail* installed = nullptr;
}

namespace Audit {

void Install(AuditTrail* trail) {
    installed = trail;
}

AuditTrail* Current() {
    return installed;
}

bool Record(std::string_view action, std::string_view ecr, std::string_view details) {
    return installed == nullptr || installed->Record(action, ecr, details);
}

void WriteQueued() {
    if (installed && installed->Queued() > 0) installed->WriteQueued(false);
}

} // namespace Audit
