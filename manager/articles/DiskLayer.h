#pragma once

#include <cstdint>
#include <string_view>
#include <sys/types.h>

// The writes and waits for the disk that the article table and its journal
// make, each one call. The table is given the system's; a test gives one
// that watches the order of writes and syncs, or one that fails them.
// Each call returns what the system call would (-1 with errno set on
// failure).
class DiskLayer {
  public:
    virtual ~DiskLayer() = default;
    // pwrite: bytes at offset, in place.
    virtual ssize_t WriteAt(int fd, std::string_view bytes, uint64_t offset);
    // write on a descriptor opened for appending.
    virtual ssize_t Append(int fd, std::string_view bytes);
    // fdatasync.
    virtual int Sync(int fd);
    // ftruncate.
    virtual int Truncate(int fd, uint64_t size);

    // The system calls themselves.
    static DiskLayer& System();
};
