/*
 * Marks and detects a running station through a lock file in the data folder. A StationPresence
 * object holds a shared flock on the file until its destructor closes the descriptor.
 * StationRunsOn tries an exclusive lock through a separate open of the file, which fails while any
 * shared lock is held.
 */
#include "common/StationPresence.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::string LockPath(const std::string& dataFolder) {
    if (dataFolder.empty()) return StationPresence::FileName;
    // A '/' is added only when the folder lacks one, so "data" and "data/" give the same path.
    return dataFolder + (dataFolder.back() == '/' ? "" : "/") + StationPresence::FileName;
}

} // namespace

StationPresence::StationPresence(const std::string& dataFolder) {
    fd_ = ::open(LockPath(dataFolder).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0640);
    if (fd_ < 0) return;
    int locked = 0;
    do {
        // The non-blocking lock is retried only when a signal interrupts it, and its result is not
        // kept.
        locked = ::flock(fd_, LOCK_SH | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
}

StationPresence::~StationPresence() {
    if (fd_ >= 0) ::close(fd_);
}

bool StationPresence::StationRunsOn(const std::string& dataFolder) {
    const int fd = ::open(LockPath(dataFolder).c_str(), O_RDONLY | O_CLOEXEC);
    // A lock file that cannot be opened counts as no station running.
    if (fd < 0) return false;
    // A separate open file: this process's own shared lock counts as well.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}
