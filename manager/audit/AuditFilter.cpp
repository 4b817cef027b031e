#include "audit/AuditFilter.h"

#include <algorithm>
#include <string_view>

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letters beyond ASCII (the log is UTF-8) are compared as they are.
bool Contains(std::string_view text, std::string_view lowerNeedle) {
    if (lowerNeedle.empty()) return true;
    return std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(),
                       [](char a, char b) { return Lower(a) == b; }) != text.end();
}

} // namespace

bool AuditFilter::Matches(const AuditEntry& entry) const {
    if (!Action.empty() && entry.Action != Action) return false;
    // The time reads "2026-05-03T10:15:02+02:00": its first ten characters
    // are the local day, which compare as text.
    const std::string_view day = std::string_view(entry.Time).substr(0, 10);
    if (!FromDay.empty() && day < FromDay) return false;
    if (!ToDay.empty() && day > ToDay) return false;
    if (Text.empty()) return true;
    std::string needle = Text;
    std::transform(needle.begin(), needle.end(), needle.begin(), Lower);
    for (const std::string* field : {&entry.Time, &entry.User, &entry.Station, &entry.Program,
                                     &entry.Action, &entry.Ecr, &entry.Details})
        if (Contains(*field, needle)) return true;
    return false;
}
