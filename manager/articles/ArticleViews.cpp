#include "articles/ArticleViews.h"

#include <algorithm>
#include <cctype>

namespace {

char Fold(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool LessIgnoringCase(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(Fold(x)) < static_cast<unsigned char>(Fold(y));
    });
}

bool Matches(std::string_view value, std::string_view text, bool partial) {
    if (partial ? value.size() < text.size() : value.size() != text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (Fold(value[i]) != Fold(text[i])) return false;
    return true;
}

} // namespace

std::vector<uint32_t> VisibleRows(const ArticleTable& table) {
    std::vector<uint32_t> rows;
    rows.reserve(table.RecordCount());
    for (uint32_t record = 0; record < table.RecordCount(); ++record)
        if (table.IsVisible(record)) rows.push_back(record);
    return rows;
}

std::vector<uint32_t> RowsOrderedBy(const ArticleTable& table, std::size_t field, bool ignoreCase) {
    std::vector<uint32_t> rows = VisibleRows(table);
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
    } else if (ignoreCase) {
        std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) {
            return LessIgnoringCase(table.Text(a, field), table.Text(b, field));
        });
    } else {
        std::stable_sort(rows.begin(), rows.end(), [&](uint32_t a, uint32_t b) {
            return table.Text(a, field) < table.Text(b, field);
        });
    }
    return rows;
}

std::vector<uint32_t> RowsInIndexOrder(const ArticleTable& table, const ArticleIndex& index) {
    if (index.Field < 0) return VisibleRows(table);
    return RowsOrderedBy(table, static_cast<std::size_t>(index.Field), index.CaseInsensitive);
}

std::optional<uint32_t> LocateRow(const ArticleTable& table, const std::vector<uint32_t>& order,
                                  std::size_t field, std::string_view text, bool partial) {
    if (field >= table.File().FieldCount()) return std::nullopt;
    text = TrimField(text);
    for (uint32_t record : order)
        if (table.IsVisible(record) && Matches(table.Text(record, field), text, partial))
            return record;
    return std::nullopt;
}
