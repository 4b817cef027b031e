#pragma once

#include "articles/ArticleBatch.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One field of a row as a preview shows it: the value the table holds and
// the one it is to hold, as the export writes them (UTF-8).
struct FieldChange {
    std::string Field;
    std::string Old;
    std::string New;
};

enum class PlanStatus { New, Changed, Unchanged, Refused };

// What a batch would do to one row of the file (an import) or of the table
// (a price change).
struct PlanRow {
    int Line = 0; // of the CSV file; 0 for a price change
    std::string Code;
    PlanStatus Status = PlanStatus::Unchanged;
    std::optional<uint32_t> Record;
    std::vector<FieldChange> Changes; // for a new row: every value it is given
    std::vector<std::string> Reasons; // why it is refused
    std::vector<std::string> Notes;   // worth a look, though the row is taken
    std::string Before;               // the record's bytes as the preview saw them
    std::string After;                // and as they are to be
};

// The preview of an import or a price change: nothing is written until it is
// applied.
struct ChangePlan {
    std::string What = "import"; // "import" or "reprice"
    std::string Source;          // the CSV file, or the condition
    // How the file was read, for the preview's first line.
    std::string Encoding;
    char Separator = ',';
    char DecimalMark = '.';
    std::vector<std::string> IgnoredColumns;
    // The sale figure columns left out (the table's figures are kept).
    std::vector<std::string> IgnoredFigures;
    std::vector<PlanRow> Rows;

    std::size_t Count(PlanStatus status) const;
    bool AllTakeable() const { return Count(PlanStatus::Refused) == 0; }
    // The new and changed rows, as one batch for the table.
    ArticleBatch Batch() const;
};
