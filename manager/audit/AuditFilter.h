#pragma once

#include "audit/AuditEntry.h"

#include <string>

// Which entries of the log a reader wants to see. Every part left empty
// lets all entries through.
struct AuditFilter {
    // Found anywhere in the time, user, host, program, action, registers or
    // details, letters of either case alike.
    std::string Text;
    // One of AuditAction, exactly.
    std::string Action;
    // "YYYY-MM-DD", the first and last day (both included) as the entry's
    // own local time names it.
    std::string FromDay;
    std::string ToDay;

    bool Matches(const AuditEntry& entry) const;
};
