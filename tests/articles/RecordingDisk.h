#pragma once

#include "articles/DiskLayer.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The system's writes, each one noted in order with the file it went to (by
// name, without its folder); on request one kind of call to one file fails,
// as a full or broken disk fails it.
class RecordingDisk : public DiskLayer {
  public:
    enum class Kind { Write, Sync, Truncate };
    struct Event {
        Kind What;
        std::string File;
        uint64_t Offset = 0; // a write's place, a truncation's new size
        std::string Bytes;
    };
    struct Fault {
        std::string File;
        Kind What;
        int Error = ENOSPC;
        // A write that takes this many bytes (all but the last, at most)
        // before it fails.
        std::size_t Partly = 0;
    };

    std::vector<Event> Events;
    std::optional<Fault> Failing;
    // Off: the writes go through unnoted (a station whose end the test
    // does not follow).
    bool Recording = true;

    std::size_t Count(Kind what, const std::string& file) const {
        std::size_t count = 0;
        for (const Event& event : Events)
            count += event.What == what && event.File == file;
        return count;
    }

    ssize_t WriteAt(int fd, std::string_view bytes, uint64_t offset) override {
        if (auto failed = Fail(fd, Kind::Write, bytes, offset)) return *failed;
        const ssize_t put = DiskLayer::WriteAt(fd, bytes, offset);
        Note(Kind::Write, fd, offset, bytes, put);
        return put;
    }
    ssize_t Append(int fd, std::string_view bytes) override {
        const uint64_t end = SizeOf(fd);
        if (auto failed = Fail(fd, Kind::Write, bytes, end)) return *failed;
        const ssize_t put = DiskLayer::Append(fd, bytes);
        Note(Kind::Write, fd, end, bytes, put);
        return put;
    }
    int Sync(int fd) override {
        if (Matches(fd, Kind::Sync)) {
            errno = Failing->Error;
            return -1;
        }
        const int done = DiskLayer::Sync(fd);
        if (done == 0 && Recording) Events.push_back({Kind::Sync, NameOf(fd), 0, {}});
        return done;
    }
    int Truncate(int fd, uint64_t size) override {
        if (Matches(fd, Kind::Truncate)) {
            errno = Failing->Error;
            return -1;
        }
        const int done = DiskLayer::Truncate(fd, size);
        if (done == 0 && Recording) Events.push_back({Kind::Truncate, NameOf(fd), size, {}});
        return done;
    }

  private:
    static std::string NameOf(int fd) {
        std::error_code error;
        const auto target =
            std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
        return target.filename().string();
    }
    static uint64_t SizeOf(int fd) {
        struct stat info {};
        return ::fstat(fd, &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
    }
    bool Matches(int fd, Kind what) const {
        return Failing && Failing->What == what && Failing->File == NameOf(fd);
    }
    // A failing write puts its first bytes, if it is to, and then refuses.
    std::optional<ssize_t> Fail(int fd, Kind what, std::string_view bytes, uint64_t offset) {
        if (!Matches(fd, what)) return std::nullopt;
        if (Failing->Partly > 0 && bytes.size() > 1) {
            const std::size_t part = std::min(Failing->Partly, bytes.size() - 1);
            Failing->Partly = 0;
            const ssize_t put = DiskLayer::WriteAt(fd, bytes.substr(0, part), offset);
            Note(Kind::Write, fd, offset, bytes, put);
            return put;
        }
        errno = Failing->Error;
        return -1;
    }
    void Note(Kind what, int fd, uint64_t offset, std::string_view bytes, ssize_t put) {
        if (put > 0 && Recording)
            Events.push_back(
                {what, NameOf(fd), offset, std::string(bytes.substr(0, static_cast<size_t>(put)))});
    }
};
