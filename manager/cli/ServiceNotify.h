#pragma once

#include <chrono>
#include <string>

// What `vemo serve` tells systemd when it runs as vemo-serve.service
// (Type=notify): ready once the ports and the table are open, a status line,
// and the watchdog fed from the main loop. Outside a service (no
// NOTIFY_SOCKET) every call does nothing.
class ServiceNotify {
  public:
    ServiceNotify();

    void Ready(const std::string& status);
    void Status(const std::string& status);
    void Stopping();
    // From the main loop: at most every half watchdog interval, so a loop
    // that hangs lets the watchdog run out and systemd restarts the service.
    void FeedWatchdog();

    bool WatchdogEnabled() const { return watchdogInterval_.count() > 0; }

  private:
    std::chrono::microseconds watchdogInterval_{0};
    std::chrono::steady_clock::time_point nextFeed_{};
};

// The journal's priorities, as sd-daemon's "<N>" prefixes carry them.
enum class JournalPriority { Error = 3, Warning = 4, Notice = 5, Info = 6 };

// "<6>" and the like when the stream (1 or 2) is connected to the journal,
// which takes the prefix as the line's priority; "" on a terminal or in a
// file, where it would only be noise.
std::string JournalPrefix(int fd, JournalPriority priority);
