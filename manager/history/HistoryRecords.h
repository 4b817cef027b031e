#pragma once

#include "reports/ReportFigures.h"

#include <cstdint>
#include <optional>
#include <string>

// "totals", "plu", "departments", "cashiers": the words the archive and the
// command line use.
const char* ReportKindWord(ReportKind kind);
std::optional<ReportKind> ReportKindFromWord(const std::string& word);

// What an import of the sales journal added.
struct JournalImport {
    int64_t Bookings = 0; // sales and voids new to the archive
    int64_t Skipped = 0;  // complete lines that are no booking (edits, notes, closes)
};
