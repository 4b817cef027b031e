/*
 * Thin wrappers pass positioned writes, appends, data syncs and truncation straight to the POSIX
 * calls and return their raw results; System() returns one shared instance, built on first use.
 */
#include "articles/DiskLayer.h"

#include <unistd.h>

ssize_t DiskLayer::WriteAt(int fd, std::string_view bytes, uint64_t offset) {
    return ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
}

ssize_t DiskLayer::Append(int fd, std::string_view bytes) {
    return ::write(fd, bytes.data(), bytes.size());
}

int DiskLayer::Sync(int fd) {
    return ::fdatasync(fd);
}

int DiskLayer::Truncate(int fd, uint64_t size) {
    return ::ftruncate(fd, static_cast<off_t>(size));
}

DiskLayer& DiskLayer::System() {
    static DiskLayer system;
    return system;
}
