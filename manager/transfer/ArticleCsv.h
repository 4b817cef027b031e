#pragma once

#include "articles/ArticleTable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CodePageText;

// The text the export writes for a field's bytes: text in UTF-8 without its
// padding, numbers as the file holds them, logicals as T or F.
std::string ExportFieldText(const DbfField& field, std::string_view bytes,
                            const CodePageText& codePage);

// The rows not deleted, in file order.
std::vector<uint32_t> VisibleRecords(const ArticleTable& table);

// The export: UTF-8, "," between fields, a header row of the table's field
// names in their order, then one row per record. The import reads exactly
// these columns, so a file exported and imported back changes nothing.
std::string ArticlesCsv(const ArticleTable& table, const std::vector<uint32_t>& records);
