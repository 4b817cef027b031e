#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// One row of a batch as a preview planned it: the record it changes (none
// for a new row), its bytes as the preview saw them, and the bytes it is to
// hold.
struct PlannedRow {
    std::optional<uint32_t> Record;
    std::string Before;
    std::string After;
};

// Changes to many rows taken as one: all of them reach the table or none.
struct ArticleBatch {
    std::string What = "import"; // "import", "reprice": for the journal and the undo
    std::vector<PlannedRow> Rows;
};

struct BatchOutcome {
    std::string Id;
    std::string What;
    std::size_t Changed = 0;
    std::size_t Added = 0;
    std::size_t Removed = 0; // rows an undo took out again
    // Rows whose sale figures moved between the preview and the apply and
    // were carried over onto the new values.
    std::size_t SalesKept = 0;
};

// The most records a table is let grow to, and the most bytes: dBASE
// programs count records in 32 bits but many stop at 1 000 000 000 records
// or a 2 GB file.
inline constexpr uint64_t MostTableRecords = 1'000'000'000;
inline constexpr uint64_t MostTableBytes = (1ULL << 31) - 1;
