#pragma once

#include <string>
#include <vector>

// A plain reader of the CSV the reports write (RFC 4180: quoted fields,
// doubled quotes, CR LF rows), so that a test reads the file back the way a
// spreadsheet would rather than comparing it with itself.
inline std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    bool quoted = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (quoted) {
            if (c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
                field += '"';
                ++at;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
        } else if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            row.push_back(field);
            field.clear();
            rows.push_back(row);
            row.clear();
            ++at;
        } else {
            field += c;
        }
    }
    if (!field.empty() || !row.empty()) {
        row.push_back(field);
        rows.push_back(row);
    }
    return rows;
}

// The report's table: the rows after the lines that name the report's day
// and registers, which an empty row ends; all rows when there are none.
inline std::vector<std::vector<std::string>> CsvTable(const std::string& text) {
    std::vector<std::vector<std::string>> rows = CsvRows(text);
    for (std::size_t at = 0; at < rows.size(); ++at)
        if (rows[at] == std::vector<std::string>{""})
            return std::vector<std::vector<std::string>>(rows.begin() + static_cast<long>(at) + 1,
                                                         rows.end());
    return rows;
}

// The row whose first field is `first`; empty when there is none.
inline std::vector<std::string> CsvRow(const std::vector<std::vector<std::string>>& rows,
                                       const std::string& first) {
    for (const auto& row : rows)
        if (!row.empty() && row[0] == first) return row;
    return {};
}
