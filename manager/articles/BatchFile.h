#pragma once

#include "common/FileError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

// One row of a batch of changes to the table: the record's bytes before and
// after, whole (deletion mark first). An added row has no before.
struct BatchRow {
    uint32_t Record = 0;
    bool Added = false;
    std::string Before;
    std::string After;
};

// The record of a batch (an import, a price change, the undoing of one),
// kept beside the table: written and on disk before the journal names it and
// before the table is touched, so that the batch can be completed after a
// crash, and undone later.
struct BatchRecord {
    std::string Id;
    std::string What; // "import", "reprice", "undo"
    uint32_t CountBefore = 0;
    uint32_t CountAfter = 0;
    uint32_t RecordLength = 0;
    std::vector<BatchRow> Rows;
};

// Written beside and renamed into place, file and folder synced.
std::optional<FileError> WriteBatchRecord(const std::string& path, const BatchRecord& batch);
// Refuses a file that is cut short or altered (it carries a checksum).
std::variant<BatchRecord, FileError> ReadBatchRecord(const std::string& path);
