/*
 * Compares records by one field's value, read as that field's type, and breaks ties by record
 * number. The same comparison sorts the visible records and moves a single record within a list
 * already sorted this way.
 */
#include "browse/RowOrder.h"

#include "articles/ArticleViews.h"

#include <algorithm>

RowOrder::RowOrder(const ArticleTable& table, int field, bool ignoreCase)
    : table_(table), field_(field), ignoreCase_(ignoreCase) {
    // An index past the last field falls back to file order instead of reading a field that does
    // not exist.
    if (field_ >= static_cast<int>(table.File().FieldCount())) field_ = -1;
    if (field_ >= 0) type_ = table.File().FieldAt(static_cast<std::size_t>(field_)).Type;
}

bool RowOrder::operator()(uint32_t a, uint32_t b) const {
    if (field_ >= 0) {
        const auto field = static_cast<std::size_t>(field_);
        int order = 0;
        if (type_ == 'N' || type_ == 'F') {
            const double x = table_.Number(a, field), y = table_.Number(b, field);
            order = x < y ? -1 : (y < x ? 1 : 0);
        } else if (type_ == 'L') {
            // Logicals order false before true.
            order = int(table_.Logical(a, field)) - int(table_.Logical(b, field));
        } else {
            order = CompareFieldText(table_.Text(a, field), table_.Text(b, field), ignoreCase_);
        }
        if (order != 0) return order < 0;
    }
    // Because of this record-number tie-break no two records compare equal, so lower_bound in
    // Place finds exactly one spot.
    return a < b;
}

std::vector<uint32_t> RowOrder::Sorted() const {
    // The core's sort reads each number once; its order is this one.
    if (field_ < 0) return VisibleRows(table_);
    return RowsOrderedBy(table_, static_cast<std::size_t>(field_), ignoreCase_);
}

bool RowOrder::Place(std::vector<uint32_t>& rows, uint32_t record) const {
    const auto old = std::find(rows.begin(), rows.end(), record);
    const auto oldPosition = old - rows.begin();
    const bool wasThere = old != rows.end();
    if (wasThere) rows.erase(old);
    if (!table_.IsVisible(record)) return wasThere;
    const auto at = rows.insert(std::lower_bound(rows.begin(), rows.end(), record, *this), record);
    // Positions are compared after the erase. For rows 5, 9, 12 with record 9 unchanged, the old
    // position is 1, 9 goes back in at 1, and the result is false.
    return !wasThere || at - rows.begin() != oldPosition;
}
