#include "history/HistoryOutput.h"

#include "common/CsvText.h"
#include "reports/Windows1252.h"

#include <algorithm>
#include <cstdio>

namespace {

using Type = HistoryColumn::Type;

std::string Shown(const HistoryColumn&, const std::optional<std::string>& value) {
    if (!value) return "";
    return *value;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

// Characters on a terminal, not bytes: UTF-8 continuation bytes take no room.
std::size_t Width(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

} // namespace

std::string HistoryText(const HistoryTable& table) {
    std::vector<std::size_t> widths;
    for (const auto& column : table.Columns)
        widths.push_back(column.Name.size());
    std::vector<std::vector<std::string>> cells;
    for (const auto& row : table.Rows) {
        auto& line = cells.emplace_back();
        for (std::size_t i = 0; i < row.size(); ++i) {
            line.push_back(Shown(table.Columns[i], row[i]));
            widths[i] = std::max(widths[i], Width(line.back()));
        }
    }
    auto lineOf = [&](const std::vector<std::string>& values) {
        std::string line;
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::string pad(widths[i] - Width(values[i]), ' ');
            if (i > 0) line += "  ";
            line += table.Columns[i].Kind == Type::Text ? values[i] + pad : pad + values[i];
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        return line + "\n";
    };
    std::vector<std::string> header;
    for (const auto& column : table.Columns)
        header.push_back(column.Name);
    std::string text = lineOf(header);
    for (const auto& line : cells)
        text += lineOf(line);
    return text;
}

std::string HistoryCsv(const HistoryTable& table) {
    std::string csv;
    std::vector<std::string> header;
    for (const auto& column : table.Columns)
        header.push_back(column.Name);
    AppendCsvRow(csv, header);
    for (const auto& row : table.Rows) {
        std::vector<std::string> fields;
        for (std::size_t i = 0; i < row.size(); ++i)
            fields.push_back(Shown(table.Columns[i], row[i]));
        AppendCsvRow(csv, fields);
    }
    return csv;
}

std::string HistoryJson(const HistoryTable& table) {
    std::string json = "[";
    for (std::size_t r = 0; r < table.Rows.size(); ++r) {
        json += r ? ",\n {" : "\n {";
        const auto& row = table.Rows[r];
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i) json += ", ";
            json += JsonString(table.Columns[i].Name) + ": ";
            if (!row[i])
                json += "null";
            else if (table.Columns[i].Kind == Type::Text)
                json += JsonString(*row[i]);
            else
                json += *row[i];
        }
        json += "}";
    }
    return json + (table.Rows.empty() ? "]\n" : "\n]\n");
}
