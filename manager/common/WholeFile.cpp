/*
 * Thin POSIX wrappers: reading a file into memory in 64 kB chunks, testing for an entry that is
 * not a directory, and resolving symbolic links step by step. Errors come back as FileError values
 * carrying the runtime's message.
 */
#include "common/WholeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

std::string SystemErrorText(int errorNumber) {
    return std::strerror(errorNumber);
}

std::variant<std::string, FileError> ReadWholeFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // The fourth value marks the file as never opened, which a read failure below does not.
    if (fd < 0) return FileError{path, 0, SystemErrorText(errno), true};
    std::string content;
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A read cut off by a signal is retried rather than reported.
            if (errno == EINTR) continue;
            FileError error{path, 0, SystemErrorText(errno)};
            ::close(fd);
            return error;
        }
        if (got == 0) break;
        content.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return content;
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string FollowLinks(const std::string& path) {
    namespace fs = std::filesystem;
    fs::path at = path;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code failed;
        if (!fs::is_symlink(fs::symlink_status(at, failed))) break;
        const fs::path next = fs::read_symlink(at, failed);
        if (failed) break;
        // A relative target is taken from the link's folder: /data/a -> b gives /data/b.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at.string();
}
