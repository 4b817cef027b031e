#pragma once

#include <cstdint>
#include <string>

// The audit log's newest entry as the station found it when it archived a
// report. The log is only ever appended to, so a log that no longer holds
// this entry was cut short (or rewritten) after it.
struct AuditMark {
    std::string Hash;      // the entry's hash, 64 hex digits
    int64_t Entries = 0;   // its number in the log, which is the count of entries
    std::string EntryTime; // the entry's own time, as the log has it
    std::string Recorded;  // when the station recorded it, local time
};
