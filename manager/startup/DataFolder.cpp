/*
 * Chooses and prepares the folder the station writes to, and picks between it and the shipped
 * folder one file at a time. ResolveDataFolders takes the requested folder, else a writable
 * program folder that is not an installed one, else the XDG or HOME location. It adds a trailing
 * slash, creates the folder and checks that it can be read and written. Any failure leaves data
 * empty and error set. Because both folders end in '/', DataFileOrShipped builds paths by plain
 * concatenation.
 */
#include "startup/DataFolder.h"

#include "startup/InstallLayout.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An empty folder means the current one, so "" becomes "./"; the slash lets callers append file
// names directly.
std::string WithSlash(std::string dir) {
    if (dir.empty()) dir = ".";
    if (dir.back() != '/') dir += '/';
    return dir;
}

bool IsDirectory(const std::string& dir) {
    struct stat st {};
    return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p: creates every missing folder along the path.
bool MakeFolders(const std::string& dir, std::string* error) {
    for (size_t at = 1; at <= dir.size(); ++at) {
        if (at < dir.size() && dir[at] != '/') continue;
        std::string part = dir.substr(0, at);
        if (IsDirectory(part)) continue;
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            *error = "Cannot create the data folder " + dir + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

} // namespace

DataFolders ResolveDataFolders(const std::string& programDir, const std::string& requested) {
    DataFolders folders;
    folders.shipped = ShippedFolder(programDir);
    // An installed program's folder is the system's (or the package's) even
    // when it happens to be writable, as /usr/bin is for root.
    const std::string ownFolder = WithSlash(programDir);
    std::string dir;
    if (!requested.empty()) {
        dir = requested;
    } else if (!IsInstalledProgram(programDir) && ::access(ownFolder.c_str(), W_OK) == 0) {
        dir = ownFolder;
    } else {
        const char* xdg = std::getenv("XDG_DATA_HOME");
        const char* home = std::getenv("HOME");
        // XDG_DATA_HOME counts only when it is absolute; a relative value falls back to HOME.
        if (xdg != nullptr && xdg[0] == '/')
            dir = std::string(xdg) + "/vemo";
        else if (home != nullptr && home[0] != '\0')
            dir = std::string(home) + "/.local/share/vemo";
        else {
            folders.error =
                "No data folder: neither XDG_DATA_HOME nor HOME is set; start with --data DIR";
            return folders;
        }
    }
    dir = WithSlash(dir);
    if (!MakeFolders(dir, &folders.error)) return folders;
    if (::access(dir.c_str(), R_OK | W_OK) != 0) {
        folders.error = "The data folder " + dir + " is not writable";
        return folders;
    }
    folders.data = dir;
    return folders;
}

std::string DataFileOrShipped(const DataFolders& folders, const std::string& name) {
    std::string own = folders.data + name;
    // The data folder's own copy wins whenever it is readable. With no shipped folder, or with an
    // unreadable shipped copy as well, the data folder's path is returned even if no file is there
    // yet.
    if (::access(own.c_str(), R_OK) == 0 || folders.shipped.empty()) return own;
    std::string shipped = folders.shipped + name;
    return ::access(shipped.c_str(), R_OK) == 0 ? shipped : own;
}
