#pragma once

#include "history/HistoryQuery.h"

#include <string>

// An answer of the history in the forms the command line writes. Names are
// UTF-8, as the history keeps them.
enum class HistoryFormat { Text, Csv, Json };

// Columns under a header line, numbers right-aligned.
std::string HistoryText(const HistoryTable& table);
// A header row of the column names, "," between fields, "." as decimal mark.
std::string HistoryCsv(const HistoryTable& table);
// An array of one object per row; numbers as numbers, no value as null.
std::string HistoryJson(const HistoryTable& table);
