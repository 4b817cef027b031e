#pragma once

#include "history/HistoryQuery.h"

#include <functional>
#include <string>
#include <vector>

// An answer of the history in the forms the command line writes. Names are
// UTF-8, as the history keeps them.
enum class HistoryFormat { Text, Csv, Json };

// Columns under a header line, numbers right-aligned.
std::string HistoryText(const HistoryTable& table);
// A header row of the column names, "," between fields, "." as decimal mark.
std::string HistoryCsv(const HistoryTable& table);
// An array of one object per row; numbers as numbers, no value as null.
std::string HistoryJson(const HistoryTable& table);

// An answer written as it comes, part after part (see
// RunHistoryQueryInParts): the header with the first part, each part's rows
// as they are, the end once. Text columns are as wide as the header and the
// rows so far need, so a later part's wider value may push its line out.
// One part written and ended is exactly what HistoryText (HistoryCsv,
// HistoryJson) gives for it.
class HistoryWriter {
  public:
    HistoryWriter(HistoryFormat format, std::function<void(const std::string&)> out)
        : format_(format), out_(std::move(out)) {}
    void Write(const HistoryTable& part);
    void End();

  private:
    HistoryFormat format_;
    std::function<void(const std::string&)> out_;
    bool started_ = false;
    bool anyRow_ = false;
    std::vector<std::size_t> widths_;
    std::vector<HistoryColumn> columns_;
};
