/*
 * Tells the service manager through sd_notify that the service is ready, its status, that it is
 * stopping, and that the watchdog is fed, and builds the journal's priority prefix for a stream.
 */
#include "cli/ServiceNotify.h"

#include <systemd/sd-daemon.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

ServiceNotify::ServiceNotify() {
    uint64_t usec = 0;
    // The result is positive only when a watchdog is set for this process; otherwise the interval
    // stays 0 and feeding does nothing.
    if (sd_watchdog_enabled(0, &usec) > 0) watchdogInterval_ = std::chrono::microseconds(usec);
}

void ServiceNotify::Ready(const std::string& status) {
    sd_notify(0, ("READY=1\nSTATUS=" + status).c_str());
    FeedWatchdog();
}

void ServiceNotify::Status(const std::string& status) {
    sd_notify(0, ("STATUS=" + status).c_str());
}

void ServiceNotify::Stopping() {
    sd_notify(0, "STOPPING=1");
}

void ServiceNotify::FeedWatchdog() {
    if (!WatchdogEnabled()) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextFeed_) return;
    sd_notify(0, "WATCHDOG=1");
    // Half the interval: with a 10 s watchdog, a notice goes out at most every 5 s.
    nextFeed_ = now + watchdogInterval_ / 2;
}

std::string JournalPrefix(int fd, JournalPriority priority) {
    // JOURNAL_STREAM names the device and inode of the journal's stream.
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (!stream) return {};
    unsigned long long device = 0, inode = 0;
    if (std::sscanf(stream, "%llu:%llu", &device, &inode) != 2) return {};
    struct stat status {};
    // The prefix is given only when the stream's device and inode match those named, so a stream
    // that was redirected gets none.
    if (::fstat(fd, &status) != 0 || status.st_dev != device || status.st_ino != inode) return {};
    return "<" + std::to_string(static_cast<int>(priority)) + ">";
}
