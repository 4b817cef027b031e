/*
 * Stands in for the C library's fsync across the whole test program. Each call records the path
 * its descriptor names and whether that is a directory, in one process-wide state guarded by a
 * single mutex. It then hands the call to a test's hook and, for a directory, fails with the errno
 * a test chose; otherwise it passes the call on to the next fsync the dynamic linker finds. Tests
 * read the record through Calls and FoldersSynced and clear it with Reset.
 */
#include "FsyncSpy.h"

#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct SpyState {
    std::mutex lock;
    std::vector<FsyncSpy::Call> calls;
    int failFolders = 0;
    std::function<void(const FsyncSpy::Call&)> look;
};

// A function-local static is built on its first use, whatever order the program's other statics
// are initialised in.
SpyState& State() {
    static SpyState state;
    return state;
}

std::string PathOf(int fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink writes no terminating NUL, so the string is cut at the returned length; a failed or
    // empty read gives an empty path.
    const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

} // namespace

namespace FsyncSpy {

std::vector<Call> Calls() {
    std::lock_guard<std::mutex> guard(State().lock);
    return State().calls;
}

std::vector<std::string> FoldersSynced() {
    std::vector<std::string> folders;
    for (const Call& call : Calls())
        if (call.folder) folders.push_back(call.path);
    return folders;
}

void FailFolders(int error) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().failFolders = error;
}

void OnCall(std::function<void(const Call&)> look) {
    std::lock_guard<std::mutex> guard(State().lock);
    State().look = std::move(look);
}

void Reset() {
    std::lock_guard<std::mutex> guard(State().lock);
    State().calls.clear();
    State().failFolders = 0;
    State().look = nullptr;
}

} // namespace FsyncSpy

extern "C" int fsync(int fd) {
    struct stat info {};
    FsyncSpy::Call call{PathOf(fd), ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)};
    int failWith = 0;
    // The hook and the errno are copied out under the lock and used after it is released, so a
    // hook that calls Calls or FoldersSynced does not lock the mutex a second time.
    std::function<void(const FsyncSpy::Call&)> look;
    {
        std::lock_guard<std::mutex> guard(State().lock);
        State().calls.push_back(call);
        if (call.folder) failWith = State().failFolders;
        look = State().look;
    }
    if (look) look(call);
    if (failWith != 0) {
        errno = failWith;
        return -1;
    }
    using Fsync = int (*)(int);
    // Looked up once, as the next definition of fsync after this one in the search order.
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}
