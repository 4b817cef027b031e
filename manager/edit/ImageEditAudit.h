#pragma once

#include "audit/AuditTrail.h"

#include <string>
#include <string_view>

// A field of the configuration image the operator changed, for the audit
// trail: "PLU 12, Price: 150 -> 175", the values as the edit shows them
// without the blanks that fill its width. Called only once the value is
// stored.
inline void RecordImageEdit(std::string_view record, std::string_view field,
                            std::string_view before, std::string_view after) {
    const auto trimmed = [](std::string_view text) {
        const std::size_t first = text.find_first_not_of(' ');
        if (first == std::string_view::npos) return std::string();
        return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
    };
    Audit::Record(AuditAction::ImageEdit, "",
                  std::string(record) + ", " + std::string(field) + ": " + trimmed(before) +
                      " -> " + trimmed(after));
}
