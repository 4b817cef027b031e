#pragma once

#include "articles/ArticleTable.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The browse view as CSV, as it is filtered and sorted: a header row of the
// field names in the grid's column order, then one row per record. Text
// fields go through `toUtf8` (the table's code page is the caller's to
// know); numbers as the file holds them, logicals as T or F.
std::string ViewCsv(const ArticleTable& table, const std::vector<uint32_t>& rows,
                    const std::vector<int>& fields,
                    const std::function<std::string(std::string_view)>& toUtf8);
