#pragma once

#include "articles/DbfValue.h"

#include <cstdint>
#include <utility>
#include <vector>

// The fields the operator changed in one row, posted together. Only these are
// written: the rest of the row, the sale figures above all, is taken from the
// table as it stands when the edit is posted, so a sale booked on the row
// while it was being edited is kept.
class RowEdit {
  public:
    explicit RowEdit(uint32_t record) : record_(record) {}

    // A later value for the same field replaces the earlier one.
    void Set(std::size_t field, DbfValue value) {
        for (auto& change : changes_)
            if (change.first == field) {
                change.second = std::move(value);
                return;
            }
        changes_.emplace_back(field, std::move(value));
    }

    uint32_t Record() const { return record_; }
    const std::vector<std::pair<std::size_t, DbfValue>>& Changes() const { return changes_; }

  private:
    uint32_t record_;
    std::vector<std::pair<std::size_t, DbfValue>> changes_;
};
