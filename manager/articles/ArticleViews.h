#pragma once

#include "articles/ArticleTable.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Text compared byte by byte as unsigned, or with the letters folded to
// upper case: below 0, 0 or above 0. The order of every view of the table.
int CompareFieldText(std::string_view a, std::string_view b, bool ignoreCase);

// The rows not deleted, in file order.
std::vector<uint32_t> VisibleRows(const ArticleTable& table);

// The visible rows ordered by one field: numbers by value, logicals false
// first, text byte by byte (or ignoring case); equal values keep file order.
std::vector<uint32_t> RowsOrderedBy(const ArticleTable& table, std::size_t field,
                                    bool ignoreCase = false);

// The visible rows in the order of one of the table's indexes (file order for
// a key the station cannot evaluate).
std::vector<uint32_t> RowsInIndexOrder(const ArticleTable& table, const ArticleIndex& index);

// The first row of `order` whose field matches `text`, ignoring case and the
// blanks around the value: the whole value, or its beginning when `partial`.
std::optional<uint32_t> LocateRow(const ArticleTable& table, const std::vector<uint32_t>& order,
                                  std::size_t field, std::string_view text, bool partial);
