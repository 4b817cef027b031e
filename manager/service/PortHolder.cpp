/*
 * Finds out which other process keeps a serial device busy, using only what Linux shows under
 * /proc. PortHolderProblem first probes the lock with a short-lived shared flock. Only when that
 * is refused does it call FindPortHolder. FindPortHolder resolves the port to its canonical device
 * path and looks for the flock owner in /proc/locks by device number and inode. Failing that, it
 * scans every process's fd links for one that points at the device. Describe turns a pid into a
 * name from comm and a service flag from cmdline, and DeviceOpenedByOthers reuses the fd scan but
 * counts every match instead of stopping at the first.
 */
#include "service/PortHolder.h"

#include "DevicePath.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened yields an empty string, which leaves
// Describe with an empty name and a command line IsStationService rejects.
std::string ReadProc(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Whether another open file description holds the device's lock, as the
// link takes it when it opens a port.
bool LockedByAnother(const std::string& device) {
    // O_NONBLOCK and O_NOCTTY keep the probe from waiting on the line or making the device a
    // controlling terminal; a device that cannot be opened counts as not locked, so
    // PortHolderProblem then reports nothing.
    const int fd = ::open(device.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    // A shared flock is refused only while another open file description holds an exclusive one,
    // so only EWOULDBLOCK counts as locked; closing the descriptor drops the shared lock if it was
    // granted.
    const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

} // namespace

// Splits at NUL bytes, and the NUL that ends /proc's cmdline adds no empty word because the loop
// stops at the end. Example: words [program, "--data", "/srv", "serve"] give true, and [program,
// "--verbose", "list"] give false.
bool IsStationService(const std::string& commandLine) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < commandLine.size()) {
        const std::size_t end = std::min(commandLine.find('\0', at), commandLine.size());
        words.push_back(commandLine.substr(at, end - at));
        at = end + 1;
    }
    // The first word's file name must be the station's program, and the first word after it that
    // is not an option decides, as the command.
    if (words.empty() || fs::path(words[0]).filename() != "vemo") return false;
    for (std::size_t i = 1; i < words.size(); ++i) {
        // The values of --data and --capture are no command.
        if (words[i] == "--data" || words[i] == "--capture") {
            // Skips the option's value as well, so a data folder that happens to be named serve is
            // not taken for the command.
            ++i;
            continue;
        }
        if (words[i].compare(0, 2, "--") == 0) continue;
        return words[i] == "serve";
    }
    return false;
}

namespace {

// The process that holds a flock on the device, from /proc/locks: "1: FLOCK
// ADVISORY WRITE 812 00:18:3 0 EOF" (major:minor in hex, then the inode).
pid_t LockHolder(const std::string& device) {
    // /proc/locks names a file by the device of the filesystem that holds the node (st_dev, not
    // st_rdev) and the node's inode. Example: major 0, minor 0x18 and inode 3 give "00:18:3". When
    // the node cannot be stat'ed, or no line matches, the result is 0.
    struct stat status {};
    if (::stat(device.c_str(), &status) != 0) return 0;
    char key[64];
    std::snprintf(key, sizeof key, "%02x:%02x:%llu", major(status.st_dev), minor(status.st_dev),
                  static_cast<unsigned long long>(status.st_ino));
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        std::istringstream fields(line);
        std::string number, kind, advisory, access, pid, where;
        fields >> number >> kind;
        // A blocked waiter's line carries "->" before its kind.
        if (kind == "->") fields >> kind;
        fields >> advisory >> access >> pid >> where;
        // Only FLOCK entries count, so POSIX and other lock kinds on the same file are passed
        // over, and the first matching line wins.
        if (kind == "FLOCK" && where == key) return static_cast<pid_t>(std::atol(pid.c_str()));
    }
    return 0;
}

// comm ends in a newline, which is stripped; if the process has already exited, Pid stays set
// while Program is empty and StationService false.
PortHolder Describe(pid_t pid) {
    PortHolder holder;
    holder.Pid = pid;
    const fs::path process = fs::path("/proc") / std::to_string(pid);
    std::string name = ReadProc(process / "comm");
    while (!name.empty() && name.back() == '\n')
        name.pop_back();
    holder.Program = name;
    holder.StationService = IsStationService(ReadProc(process / "cmdline"));
    return holder;
}

} // namespace

// A port whose device path cannot be made canonical, for example because the node is missing,
// returns a holder with Pid 0.
PortHolder FindPortHolder(const std::string& portName) {
    PortHolder holder;
    std::error_code error;
    const fs::path target = fs::canonical(vemo::link::DevicePathOf(portName), error);
    if (error) return holder;
    // The lock's holder first: others may have the device open without it.
    if (const pid_t locker = LockHolder(target.string()); locker > 0 && locker != ::getpid())
        return Describe(locker);
    const std::string self = std::to_string(::getpid());
    // Processes whose fd folder cannot be read, such as another user's or one that has just
    // exited, are skipped through the error codes; the first descriptor linked to the canonical
    // device decides.
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        // Skips this process and the non-numeric entries of /proc that are not processes.
        if (pid == self || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code unreadable;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", unreadable)) {
            std::error_code gone;
            if (fs::read_symlink(fd.path(), gone) != target) continue;
            return Describe(static_cast<pid_t>(std::stol(pid)));
        }
    }
    return holder;
}

// The cheap lock probe comes first, so /proc is only scanned for a port that really is locked; a
// locked port whose holder stays unseen still gets a message that names no process.
std::string PortHolderProblem(const std::string& portName) {
    const std::string device = vemo::link::DevicePathOf(portName);
    if (!LockedByAnother(device)) return {};
    const PortHolder holder = FindPortHolder(portName);
    if (holder.Pid == 0) return device + ": in use by another program";
    // The station's service gets advice on how to let go of the port, and any other program is
    // named by its comm and pid.
    if (holder.StationService)
        return device + ": held by vemo serve (pid " + std::to_string(holder.Pid) +
               "): stop vemo-serve.service, or let go of the port with vemo release";
    return device + ": in use by " + holder.Program + " (pid " + std::to_string(holder.Pid) + ")";
}

// Counts descriptors, not processes, so a process with the device open twice adds 2; a device that
// cannot be resolved gives 0.
int DeviceOpenedByOthers(const std::string& device) {
    std::error_code error;
    const fs::path target = fs::canonical(device, error);
    if (error) return 0;
    int opened = 0;
    const std::string self = std::to_string(::getpid());
    for (const auto& process : fs::directory_iterator("/proc", error)) {
        const std::string pid = process.path().filename().string();
        if (pid == self || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code unreadable;
        for (const auto& fd : fs::directory_iterator(process.path() / "fd", unreadable)) {
            std::error_code gone;
            // A link that cannot be read gives an empty path, which never equals the canonical
            // target.
            if (fs::read_symlink(fd.path(), gone) == target) ++opened;
        }
    }
    return opened;
}
