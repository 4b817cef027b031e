#pragma once

#include "common/FileError.h"
#include "transfer/CsvReader.h"
#include "transfer/ImportPlan.h"

#include <string>
#include <variant>

class ArticleTable;

struct ImportOptions {
    // The column that keys the rows: the table's bar-code field (BAR_CODE),
    // the only key an import takes. Empty: that one.
    std::string Key;
    // Take the sale figures (SOLD_QTY, STOCK_QTY, SOLD_AMT) from the file.
    // Without it they are left out: a file made before the last sales would
    // otherwise take those sales back.
    bool TakeFigures = false;
};

// What importing the CSV file would do to the table, row by row. Columns are
// matched to the table's fields by name, whatever their order and case;
// others are listed and left out. A row is found by its BAR_CODE as "By
// Code" finds it: first as written, as a register's sale finds it, then with
// leading zeros and letters before the first digit skipped, as long as that
// finds one row only. A new row keeps the code as written (its digits).
// Refused rows carry their reasons: a value a field cannot hold, a code with
// no digit 1 to 9, a text the table's code page cannot hold, a code twice in
// the file, a LINK to a code in neither the file nor the table. A file
// without a BAR_CODE column, or an import the table has no room for, is
// refused whole.
std::variant<ChangePlan, FileError> PreviewImport(const ArticleTable& table, const CsvDocument& csv,
                                                  const std::string& fileName,
                                                  const ImportOptions& options = {});
