#include "audit/AuditLog.h"

#include "common/FolderSync.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes the descriptor, which also gives up the lock.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// The whole file. Logs are small enough: a line per operator action.
std::optional<std::string> ReadAll(int fd) {
    std::string bytes;
    char buffer[65536];
    off_t at = 0;
    while (true) {
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, at);
        if (got < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(got));
        at += got;
    }
}

// The last whole line of the file (ended by '\n'), and whether the file
// ends in a line cut short.
struct Tail {
    std::string LastLine;
    bool Unended = false;
};

std::optional<Tail> ReadTail(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::nullopt;
    Tail tail;
    if (status.st_size == 0) return tail;
    std::string chunk;
    off_t end = status.st_size;
    // Read backwards until a second line end (or the start) is in hand.
    while (true) {
        const off_t start = end > 4096 ? end - 4096 : 0;
        std::string piece(static_cast<std::size_t>(end - start), '\0');
        ssize_t got = 0;
        do {
            got = ::pread(fd, piece.data(), piece.size(), start);
        } while (got < 0 && errno == EINTR);
        if (got != static_cast<ssize_t>(piece.size())) return std::nullopt;
        chunk.insert(0, piece);
        end = start;
        const std::size_t lastEnd = chunk.rfind('\n');
        if (lastEnd != std::string::npos) {
            const std::size_t before =
                lastEnd == 0 ? std::string::npos : chunk.rfind('\n', lastEnd - 1);
            if (before != std::string::npos || start == 0) {
                const std::size_t from = before == std::string::npos ? 0 : before + 1;
                tail.LastLine = chunk.substr(from, lastEnd - from);
                tail.Unended = lastEnd + 1 != chunk.size();
                return tail;
            }
        }
        if (start == 0) {
            // No line end at all: one line cut short.
            tail.Unended = true;
            return tail;
        }
    }
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

} // namespace

FileError AuditLog::Error(const std::string& what) const {
    return FileError{path_, 0, what + " (" + std::strerror(errno) + ")"};
}

std::variant<AuditEntry, FileError> AuditLog::Append(AuditEntry entry) const {
    return *Write(std::move(entry), true);
}

std::optional<std::variant<AuditEntry, FileError>> AuditLog::TryAppend(AuditEntry entry) const {
    return Write(std::move(entry), false);
}

std::optional<std::variant<AuditEntry, FileError>> AuditLog::Write(AuditEntry entry,
                                                                   bool wait) const {
    const bool existed = ::access(path_.c_str(), F_OK) == 0;
    Descriptor file(::open(path_.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0640));
    if (file.get() < 0) return Error("cannot be written");
    // Waiting, another writer holds it for one line's write and sync; a
    // reader may hold it for as long as it likes.
    int locked = 0;
    do {
        locked = ::flock(file.get(), wait ? LOCK_EX : LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0 && !wait && errno == EWOULDBLOCK) return std::nullopt;
    if (locked != 0) return Error("cannot be locked");
    const auto tail = ReadTail(file.get());
    if (!tail) return Error("cannot be read");
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) return Error("cannot be read");
    const auto sizeBefore = status.st_size;
    entry.Sequence = 1;
    entry.Previous = AuditEntry::GenesisHash;
    if (!tail->LastLine.empty()) {
        // The chain goes on from the last entry; a last line that is no
        // entry stays for verify to name, and the chain skips it.
        if (const auto last = AuditEntry::Parse(tail->LastLine)) {
            entry.Sequence = last->Sequence + 1;
            entry.Previous = last->Hash;
        }
    }
    entry.MakeUtf8();
    std::string line = entry.Line();
    entry.Hash = line.substr(line.size() - 66, 64);
    line.push_back('\n');
    // A line cut short by a crash is ended, not overwritten: it is evidence.
    if (tail->Unended) line.insert(0, "\n");
    // A line the disk took only in part (full, failing) is taken out again
    // while the lock is still held: no later line is chained behind a torn
    // one, and the log verifies as before.
    const auto takeBack = [&](const char* what) {
        const FileError error = Error(what);
        if (::ftruncate(file.get(), sizeBefore) == 0) ::fdatasync(file.get());
        return error;
    };
    if (!WriteAll(file.get(), line)) return takeBack("cannot be written");
    if (::fdatasync(file.get()) != 0) return takeBack("cannot be written to disk");
    if (!existed)
        if (auto error = SyncFolderOf(path_)) return *error;
    return entry;
}

std::variant<std::string, FileError> AuditLog::NewestHash() const {
    auto newest = Newest();
    if (auto* error = std::get_if<FileError>(&newest)) return *error;
    const auto& entry = std::get<std::optional<AuditEntry>>(newest);
    return entry ? entry->Hash : AuditEntry::GenesisHash;
}

std::variant<std::optional<AuditEntry>, FileError> AuditLog::Newest() const {
    Descriptor file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return std::optional<AuditEntry>();
        return Error("cannot be read");
    }
    ::flock(file.get(), LOCK_SH);
    const auto tail = ReadTail(file.get());
    if (!tail) return Error("cannot be read");
    if (tail->LastLine.empty()) return std::optional<AuditEntry>();
    auto last = AuditEntry::Parse(tail->LastLine);
    if (!last) return FileError{path_, 0, "its last line is no entry"};
    return last;
}

std::variant<std::vector<AuditEntry>, FileError> AuditLog::Read() const {
    Descriptor file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno == ENOENT) return std::vector<AuditEntry>{};
        return Error("cannot be read");
    }
    ::flock(file.get(), LOCK_SH);
    const auto bytes = ReadAll(file.get());
    if (!bytes) return Error("cannot be read");
    std::vector<AuditEntry> entries;
    std::size_t at = 0;
    while (at < bytes->size()) {
        std::size_t end = bytes->find('\n', at);
        if (end == std::string::npos) end = bytes->size();
        if (auto entry = AuditEntry::Parse(std::string_view(*bytes).substr(at, end - at)))
            entries.push_back(std::move(*entry));
        at = end + 1;
    }
    return entries;
}

std::optional<FileError> AuditLog::ReadBytes(std::string& bytes) const {
    Descriptor file(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        if (errno != ENOENT) return Error("cannot be read");
        return std::nullopt;
    }
    ::flock(file.get(), LOCK_SH);
    auto all = ReadAll(file.get());
    if (!all) return Error("cannot be read");
    bytes = std::move(*all);
    return std::nullopt;
}

namespace {

// The start of an entry that a write cut short: the line begins as every
// entry does and does not end as one (a closing brace after the hash).
bool IsTorn(std::string_view line) {
    static constexpr std::string_view Start = "{\"seq\":";
    if (line.substr(0, Start.size()) != Start.substr(0, std::min(line.size(), Start.size())))
        return false;
    return !line.empty() && line.back() != '}';
}

// Follows the chain over the file's bytes. With entries, every line that
// holds an entry is kept as well, past a break too, so that one reading
// serves a view of the log and its verdict.
AuditVerdict FollowChain(const std::string& bytes, const std::string& newestKnown,
                         std::vector<AuditEntry>* entries) {
    AuditVerdict verdict;
    verdict.NewestHash = AuditEntry::GenesisHash;
    bool knownSeen = newestKnown.empty() || newestKnown == AuditEntry::GenesisHash;
    uint64_t sequence = 0;
    std::size_t lineNumber = 0;
    const auto fail = [&](std::string reason, uint64_t said) {
        verdict.Holds = false;
        verdict.FirstBadLine = lineNumber;
        verdict.FirstBadSequence = said;
        verdict.Reason = std::move(reason);
    };
    std::size_t at = 0;
    while (at < bytes.size() && (verdict.Holds || entries)) {
        ++lineNumber;
        std::size_t end = bytes.find('\n', at);
        const bool cut = end == std::string::npos;
        if (cut) end = bytes.size();
        const std::string_view line = std::string_view(bytes).substr(at, end - at);
        at = end + 1;
        auto entry = AuditEntry::Parse(line);
        if (verdict.Holds) {
            if (!entry && IsTorn(line)) {
                verdict.TornLines.push_back(lineNumber);
            } else if (cut) {
                fail("the line is cut short", 0);
            } else if (!entry) {
                fail("the line is no entry", 0);
            } else if (const auto expected = AuditEntry::ExpectedHash(line);
                       !expected || *expected != entry->Hash) {
                fail("its hash does not match its content (changed)", entry->Sequence);
            } else if (entry->Previous != verdict.NewestHash) {
                fail("it does not follow the entry before (one removed or changed)",
                     entry->Sequence);
            } else if (entry->Sequence != sequence + 1) {
                fail("its number does not follow " + std::to_string(sequence), entry->Sequence);
            } else {
                sequence = entry->Sequence;
                verdict.NewestHash = entry->Hash;
                ++verdict.Entries;
                if (entry->Hash == newestKnown) knownSeen = true;
            }
        }
        if (entries && entry) entries->push_back(std::move(*entry));
    }
    if (verdict.Holds && !knownSeen) {
        ++lineNumber;
        fail("the log does not reach the newest entry recorded elsewhere (cut short, or "
             "written anew)",
             sequence + 1);
    }
    return verdict;
}

} // namespace

std::variant<AuditVerdict, FileError> AuditLog::Verify(const std::string& newestKnown) const {
    std::string bytes;
    if (auto error = ReadBytes(bytes)) return *error;
    return FollowChain(bytes, newestKnown, nullptr);
}

std::variant<AuditReading, FileError> AuditLog::ReadVerified() const {
    std::string bytes;
    if (auto error = ReadBytes(bytes)) return *error;
    AuditReading reading;
    reading.Verdict = FollowChain(bytes, {}, &reading.Entries);
    return reading;
}

std::string DescribeBreak(const AuditVerdict& verdict) {
    if (verdict.Holds) return {};
    std::string entry = "line " + std::to_string(verdict.FirstBadLine);
    if (verdict.FirstBadSequence > 0)
        entry = "entry " + std::to_string(verdict.FirstBadSequence) + " (" + entry + ")";
    if (verdict.Entries == 1)
        return entry + " does not follow: " + verdict.Reason + "; the entry before it holds";
    return entry + " does not follow: " + verdict.Reason + "; the " +
           std::to_string(verdict.Entries) + " entries before it hold";
}

std::string DescribeTorn(const AuditVerdict& verdict) {
    if (verdict.TornLines.empty()) return {};
    std::string lines;
    for (std::size_t at = 0; at < verdict.TornLines.size(); ++at)
        lines += (at == 0 ? "" : ", ") + std::to_string(verdict.TornLines[at]);
    return (verdict.TornLines.size() == 1 ? "line " + lines + " is" : "lines " + lines + " are") +
           " torn (a write cut short: a crash or a full disk); the chain goes on after " +
           (verdict.TornLines.size() == 1 ? "it" : "them");
}
