/*
 * Orders and searches the article table's rows for the station's views. VisibleRows lists live
 * rows in file order, and RowsOrderedBy sorts them by one field: N, F and L fields by their value,
 * other fields by text compared byte by byte, with case folded when asked. RowsInIndexOrder
 * chooses between the two using the index's field, and LocateRow returns the first row in such an
 * order whose field equals or starts with a text. Both sorts are stable, so rows with equal keys
 * stay in file order.
 */
#include "articles/ArticleViews.h"

#include <algorithm>
#include <cctype>

namespace {

char Fold(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// With `partial`, the value only has to begin with the text, so "COLA" finds "Cola light". An
// empty text then matches any row, but without `partial` it matches only an empty value.
bool Matches(std::string_view value, std::string_view text, bool partial) {
    if (partial ? value.size() < text.size() : value.size() != text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (Fold(value[i]) != Fold(text[i])) return false;
    return true;
}

} // namespace

int CompareFieldText(std::string_view a, std::string_view b, bool ignoreCase) {
    // Compares as unsigned bytes, at the speed of memcmp.
    if (!ignoreCase) return a.compare(b);
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int x = static_cast<unsigned char>(Fold(a[i]));
        const int y = static_cast<unsigned char>(Fold(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text is the start of the other, the shorter one sorts first, so "AB" comes before
    // "ABC".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::vector<uint32_t> VisibleRows(const ArticleTable& table) {
    std::vector<uint32_t> rows;
    rows.reserve(table.RecordCount());
    for (uint32_t record = 0; record < table.RecordCount(); ++record)
        if (table.IsVisible(record)) rows.push_back(record);
    return rows;
}

std::vector<uint32_t> RowsOrderedBy(const ArticleTable& table, std::size_t field, bool ignoreCase) {
    std::vector<uint32_t> rows = VisibleRows(table);
    // A field the file does not have leaves the rows in file order.
    if (field >= table.File().FieldCount()) return rows;
    const char type = table.File().FieldAt(field).Type;
    if (type == 'N' || type == 'F' || type == 'L') {
        // Each value read once, not at every comparison.
        std::vector<double> keys(table.RecordCount());
        for (uint32_t record : rows)
            keys[record] = type == 'L' ? (table.Logical(record, field) ? 1.0 : 0.0)
                                       : table.Number(record, field);
        std::stable_sort(rows.begin(), rows.end(),
                         [&](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    } else {
        std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) {
            return CompareFieldText(table.Text(a, field), table.Text(b, field), ignoreCase) < 0;
        });
    }
    return rows;
}

std::vector<uint32_t> RowsInIndexOrder(const ArticleTable& table, const ArticleIndex& index) {
    // Field -1 is a key expression the station cannot order by, so the rows are shown in file
    // order.
    if (index.Field < 0) return VisibleRows(table);
    return RowsOrderedBy(table, static_cast<std::size_t>(index.Field), index.CaseInsensitive);
}

std::optional<uint32_t> LocateRow(const ArticleTable& table, const std::vector<uint32_t>& order,
                                  std::size_t field, std::string_view text, bool partial) {
    if (field >= table.File().FieldCount()) return std::nullopt;
    // The text is trimmed in the same way as the field values it is compared with.
    text = TrimField(text);
    // The search returns the first match in the view's order, not the lowest record. A row deleted
    // since the order was built is skipped.
    for (uint32_t record : order)
        if (table.IsVisible(record) && Matches(table.Text(record, field), text, partial))
            return record;
    return std::nullopt;
}
