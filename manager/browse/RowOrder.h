#pragma once

#include "articles/ArticleTable.h"

#include <cstdint>
#include <vector>

// The order of an index or a sort field as a comparison of two records, equal
// values in file order: a sorted list of records stays sorted when one record
// changes and is put back in its place, without sorting the whole table again
// (a booking on a table of a million rows must not cost a full sort).
class RowOrder {
  public:
    // Field -1: file order.
    RowOrder(const ArticleTable& table, int field, bool ignoreCase);

    bool operator()(uint32_t a, uint32_t b) const;

    // All visible records in this order.
    std::vector<uint32_t> Sorted() const;
    // Puts `record` where it belongs in `rows` (sorted in this order), taking
    // it out of its old place first; a record no longer visible is only
    // taken out. True when the record's position changed (or it came or went).
    bool Place(std::vector<uint32_t>& rows, uint32_t record) const;

  private:
    const ArticleTable& table_;
    int field_;
    char type_ = 'C';
    bool ignoreCase_;
};
