#include "files/AtomicFileWriter.h"

#include "common/FolderSync.h"
#include "common/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

AtomicFileWriter::AtomicFileWriter(std::string path) : path_(std::move(path)) {}

AtomicFileWriter::~AtomicFileWriter() {
    Discard();
}

void AtomicFileWriter::Discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

std::optional<FileError> AtomicFileWriter::Open() {
    Discard();
    // What the path leads to, links followed by the system: a link of /proc
    // (/dev/stdout on a pipe) names no file a path could reach.
    struct stat existing {};
    straight_ = ::stat(path_.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode) &&
                !S_ISDIR(existing.st_mode);
    target_ = straight_ ? path_ : FollowLinks(path_);
    if (straight_) return std::nullopt;
    std::string pattern = target_ + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkstemp(name.data());
    if (fd_ < 0) return FileError{path_, 0, SystemErrorText(errno)};
    tempPath_ = name.data();
    // Keep the permissions of the file being replaced; a new file gets the
    // usual ones rather than mkstemp's private 0600.
    struct stat old {};
    mode_t mode = 0644;
    if (::stat(target_.c_str(), &old) == 0) mode = old.st_mode & 07777;
    ::fchmod(fd_, mode);
    return std::nullopt;
}

// A FIFO or a device has no folder entry to swap: whoever reads it takes the
// bytes as they come, and an fsync means nothing to it.
std::optional<FileError> AtomicFileWriter::WriteStraight() {
    const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return FileError{path_, 0, SystemErrorText(errno)};
    const char* data = text_.data();
    std::size_t left = text_.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            FileError error{path_, 0, SystemErrorText(errno)};
            ::close(fd);
            return error;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0) return FileError{path_, 0, SystemErrorText(errno)};
    return std::nullopt;
}

std::optional<FileError> AtomicFileWriter::Commit() {
    if (fd_ < 0 && !straight_) {
        if (auto error = Open()) return error;
    }
    if (straight_) return WriteStraight();
    const char* data = text_.data();
    std::size_t left = text_.size();
    while (left > 0) {
        ssize_t written = ::write(fd_, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            FileError error{path_, 0, SystemErrorText(errno)};
            Discard();
            return error;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) {
        fd_ = -1;
        FileError error{path_, 0, SystemErrorText(errno)};
        Discard();
        return error;
    }
    fd_ = -1;
    if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
        FileError error{path_, 0, SystemErrorText(errno)};
        Discard();
        return error;
    }
    tempPath_.clear();
    // The new name is on disk only once its folder is: before that a power
    // cut can bring back the old file, or none, whatever was done since.
    if (auto error = SyncFolderOf(target_)) return FileError{path_, 0, error->Message};
    return std::nullopt;
}

std::optional<FileError> WriteFileWhole(const std::string& path, std::string_view text) {
    AtomicFileWriter writer(path);
    if (auto error = writer.Open()) return error;
    writer.Write(text);
    return writer.Commit();
}
