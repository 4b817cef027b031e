#pragma once

#include "audit/AuditLog.h"

#include <ctime>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The audit log of one running program: who writes (OS user, host,
// "window" or "vemo") and what could not be written. An action whose entry
// cannot be written is done all the same; the failure is kept for the shell
// to show (status bar, standard error), never thrown at the action.
class AuditTrail {
  public:
    using WallClock = std::function<std::time_t()>;

    // dataFolder with its trailing '/'.
    AuditTrail(const std::string& dataFolder, std::string program, WallClock now = {});

    const AuditLog& Log() const { return log_; }

    // Writes what is still queued, waiting for the lock.
    ~AuditTrail();
    AuditTrail(const AuditTrail&) = delete;
    AuditTrail& operator=(const AuditTrail&) = delete;

    // True when the entry is on disk, or queued (see WaitForLock).
    bool Record(std::string_view action, std::string_view ecr, std::string_view details);

    // Off for a program whose loop must not stop (the station selling): an
    // entry whose log another program holds locked (a reader's shared lock
    // may stay for as long as it likes) is queued instead, in order, with
    // the time it was recorded, and written by WriteQueued.
    void WaitForLock(bool wait) { waitForLock_ = wait; }
    // Writes the queued entries, oldest first, as far as the lock allows
    // (waiting for it when told to); for every turn of the loop.
    void WriteQueued(bool wait = false);
    std::size_t Queued() const { return queued_.size(); }

    // "audit.log: cannot be written (Permission denied): load-conf-file not
    // recorded", one for each entry lost since the last call.
    std::vector<std::string> TakeProblems();

    // The user and host as the entries name them.
    static std::string CurrentUser();
    static std::string HostName();

  private:
    AuditLog log_;
    std::string program_;
    std::string user_;
    std::string station_;
    WallClock now_;
    std::vector<std::string> problems_;
    bool waitForLock_ = true;
    std::deque<AuditEntry> queued_;
};

// The program's audit trail, for code that records an action without being
// handed one (the engine's jobs, the file commands, the table's edits). A
// program installs its trail at start; with none installed nothing is
// recorded, as in tests that do not look at the log.
namespace Audit {
void Install(AuditTrail* trail);
AuditTrail* Current();
// Records into the installed trail; true when written or when none is
// installed.
bool Record(std::string_view action, std::string_view ecr, std::string_view details);
// The installed trail's queued entries, as far as the lock allows.
void WriteQueued();
// "1,3" for the registers ticked in flags[1..8] (any indexable of bools).
template <typename Flags> std::string EcrList(const Flags& flags, int count = 8) {
    std::string list;
    for (int ecr = 1; ecr <= count; ++ecr)
        if (flags[ecr]) list += (list.empty() ? "" : ",") + std::to_string(ecr);
    return list;
}
} // namespace Audit
