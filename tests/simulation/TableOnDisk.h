#pragma once

#include "articles/SalesJournal.h"

#include <cstdint>
#include <map>
#include <string>

namespace vemo::simulation {

// An article table as another program would find it on disk: its header and
// fields checked, each row's figures read by position.
struct TableOnDisk {
    struct Row {
        double soldQty = 0, stockQty = 0, soldAmt = 0;
        std::string soldQtyText, stockQtyText, soldAmtText;
        uint32_t record = 0;
    };
    std::string problem;             // empty when the table is whole
    std::map<std::string, Row> rows; // by code
};

TableOnDisk ReadTableOnDisk(const std::string& path);
// The sales journal beside a table, read as it grows: it is only ever
// appended to, so each look reads what was added since the last one.
class JournalFollower {
  public:
    explicit JournalFollower(std::string path) : path_(std::move(path)) {}

    // Why the journal disagrees with the table: the last figures it holds
    // for a row must be the row's. Empty when they agree.
    std::string Disagreement(const TableOnDisk& table);

  private:
    void ReadNewLines();

    std::string path_;
    std::size_t offset_ = 0;
    std::string partial_;
    std::map<uint32_t, RowFigures> last_;
};

} // namespace vemo::simulation
