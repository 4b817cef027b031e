#pragma once

#include "audit/AuditEntry.h"
#include "common/FileError.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

// What a check of the chain found.
struct AuditVerdict {
    bool Holds = true;
    std::size_t Entries = 0;       // entries that follow, from the first
    std::size_t FirstBadLine = 0;  // 1-based; 0 when the chain holds
    uint64_t FirstBadSequence = 0; // as the bad line says, 0 when it says none
    std::string Reason;            // why that line does not follow
    std::string NewestHash;        // the last entry that follows
    // Lines torn by a write that was cut short (a crash, a full disk): the
    // start of an entry and no more. They hold nothing to check and the
    // chain goes on over them; they are named, not counted as a break.
    std::vector<std::size_t> TornLines;
};

// "line 6 is torn (a write cut short), the chain goes on after it"; empty
// when none is.
std::string DescribeTorn(const AuditVerdict& verdict);

// The entries and the chain's verdict from one reading of the file, for a
// view that shows both: every line that holds an entry, those past a break
// too.
struct AuditReading {
    std::vector<AuditEntry> Entries;
    AuditVerdict Verdict;
};

// "entry 5 (line 5) does not follow: its hash does not match its content
// (changed); the 4 entries before it hold"; empty when the chain holds.
std::string DescribeBreak(const AuditVerdict& verdict);

// The audit log: "audit.log" in the data folder, one JSON object a line,
// each entry's hash covering the previous hash and the entry itself. Only
// appended to. Appends take an exclusive lock on the file, so the window
// and `vemo` (or two of them) can write to one log; each line is on disk
// before Append returns.
//
// The chain makes tampering evident, not impossible: whoever can write the
// file can rewrite it whole with new hashes. A log cut short is found by
// comparing with a newest hash kept elsewhere (the sales history).
class AuditLog {
  public:
    static constexpr const char* FileName = "audit.log";

    explicit AuditLog(std::string path) : path_(std::move(path)) {}
    const std::string& Path() const { return path_; }

    // Fills in sequence, previous hash and hash; returns the entry as
    // written.
    std::variant<AuditEntry, FileError> Append(AuditEntry entry) const;
    // The same without waiting for the lock: nothing when another program
    // (a writer, or a reader holding a shared lock) has the file locked.
    std::optional<std::variant<AuditEntry, FileError>> TryAppend(AuditEntry entry) const;
    // The hash of the newest entry; GenesisHash for a log not yet written.
    std::variant<std::string, FileError> NewestHash() const;
    // The newest entry, or nothing for a log not yet written.
    std::variant<std::optional<AuditEntry>, FileError> Newest() const;

    // Every line that holds an entry, oldest first.
    std::variant<std::vector<AuditEntry>, FileError> Read() const;

    // Follows the chain from the first line. With newestKnown (a hash kept
    // elsewhere), the chain must also reach an entry with that hash: a log
    // cut after it is found so.
    std::variant<AuditVerdict, FileError> Verify(const std::string& newestKnown = {}) const;
    // Read and Verify in one pass over the file.
    std::variant<AuditReading, FileError> ReadVerified() const;

  private:
    std::optional<std::variant<AuditEntry, FileError>> Write(AuditEntry entry, bool wait) const;
    FileError Error(const std::string& what) const;
    // The whole file, under a shared lock; empty for a log not yet written.
    std::optional<FileError> ReadBytes(std::string& bytes) const;
    std::string path_;
};
