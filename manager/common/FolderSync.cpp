/*
 * Opens the folder that holds the path, read-only and as a directory, and fsyncs it so that names
 * just created or renamed there reach the disk. A bare file name uses the current folder.
 */
#include "common/FolderSync.h"

#include "common/WholeFile.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

std::optional<FileError> SyncFolderOf(const std::string& path) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return FileError{path, 0, SystemErrorText(errno)};
    std::optional<FileError> error;
    if (::fsync(fd) != 0) error = FileError{path, 0, SystemErrorText(errno)};
    ::close(fd);
    return error;
}
