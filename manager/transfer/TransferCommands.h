#pragma once

#include "common/FileError.h"
#include "transfer/ImportPreview.h"

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

class ArticleTable;

// The steps the window and `vemo articles` share, each from its inputs to
// its result or the reason it has none.

// Reads a CSV file (at most 1 GB) and previews its import.
std::variant<ChangePlan, FileError> PreviewImportFile(const ArticleTable& table,
                                                      const std::string& path,
                                                      const ImportOptions& options = {});

// The rows a browse filter selects, in file order; every row for an empty
// condition. The condition is held as the browse view holds it; the reason
// when it is refused.
std::variant<std::vector<uint32_t>, std::string> SelectRecords(const ArticleTable& table,
                                                               const std::string& condition);

// The rows the last import or price change wrote (not those it deleted),
// for their shelf labels; the reason when there is none.
std::variant<std::vector<uint32_t>, std::string> LastBatchRecords(const ArticleTable& table);

// Why an export or a sheet of labels must not be written to `path`, or empty
// when it may be: the table itself, its journal, batch record and index,
// whatever name or link leads to them, and any table another station or
// program holds open, with its journal, batch record and index. Replacing
// one of them would lose the sales booked in it.
std::string RefuseOutputPath(const ArticleTable& table, const std::string& path);
