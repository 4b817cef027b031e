#include "history/HistoryOutput.h"

#include "common/CsvText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace {

using Type = HistoryColumn::Type;

std::string Shown(const HistoryColumn&, const std::optional<std::string>& value) {
    if (!value) return "";
    return *value;
}

// A figure as a JSON number: whole for counts and register numbers, a
// decimal for amounts, quantities and percentages ("12.50" is 12.5: JSON
// does not keep a number's trailing zeros). A text that does not read as
// one stays a text rather than breaking the document.
nlohmann::ordered_json JsonNumber(HistoryColumn::Type kind, const std::string& text) {
    const char* end = text.data() + text.size();
    if (kind == Type::Integer) {
        int64_t whole = 0;
        const auto [stop, error] = std::from_chars(text.data(), end, whole);
        if (error == std::errc() && stop == end) return whole;
    } else {
        double value = 0;
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (error == std::errc() && stop == end && std::isfinite(value)) return value;
    }
    return text;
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
    // One object a row, a row a line: a long answer still reads and diffs
    // line by line.
    std::string json = "[";
    for (std::size_t r = 0; r < table.Rows.size(); ++r) {
        const auto& row = table.Rows[r];
        nlohmann::ordered_json object = nlohmann::ordered_json::object();
        for (std::size_t i = 0; i < row.size(); ++i) {
            const HistoryColumn& column = table.Columns[i];
            if (!row[i])
                object[column.Name] = nullptr;
            else if (column.Kind == Type::Text)
                object[column.Name] = *row[i];
            else
                object[column.Name] = JsonNumber(column.Kind, *row[i]);
        }
        // The history holds UTF-8; a byte that is not is replaced rather
        // than failing the whole answer.
        json += (r ? ",\n " : "\n ") +
                object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    }
    return json + (table.Rows.empty() ? "]\n" : "\n]\n");
}
