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

void HistoryWriter::Write(const HistoryTable& part) {
    if (!started_) {
        columns_ = part.Columns;
        for (const auto& column : columns_)
            widths_.push_back(Width(column.Name));
    }
    std::string text;
    std::vector<std::vector<std::string>> cells;
    for (const auto& row : part.Rows) {
        auto& line = cells.emplace_back();
        for (std::size_t i = 0; i < row.size() && i < columns_.size(); ++i)
            line.push_back(Shown(columns_[i], row[i]));
    }
    switch (format_) {
    case HistoryFormat::Text: {
        for (const auto& line : cells)
            for (std::size_t i = 0; i < line.size(); ++i)
                widths_[i] = std::max(widths_[i], Width(line[i]));
        auto lineOf = [&](const std::vector<std::string>& values) {
            std::string line;
            for (std::size_t i = 0; i < values.size(); ++i) {
                const std::string pad(widths_[i] - Width(values[i]), ' ');
                if (i > 0) line += "  ";
                line += columns_[i].Kind == Type::Text ? values[i] + pad : pad + values[i];
            }
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            return line + "\n";
        };
        if (!started_) {
            std::vector<std::string> header;
            for (const auto& column : columns_)
                header.push_back(column.Name);
            text += lineOf(header);
        }
        for (const auto& line : cells)
            text += lineOf(line);
        break;
    }
    case HistoryFormat::Csv:
        if (!started_) {
            std::vector<std::string> header;
            for (const auto& column : columns_)
                header.push_back(column.Name);
            AppendCsvRow(text, header);
        }
        for (const auto& line : cells)
            AppendCsvRow(text, line);
        break;
    case HistoryFormat::Json:
        // One object a row, a row a line: a long answer still reads and
        // diffs line by line, and goes out as it is read.
        if (!started_) text += "[";
        for (const auto& row : part.Rows) {
            nlohmann::ordered_json object = nlohmann::ordered_json::object();
            for (std::size_t i = 0; i < row.size() && i < columns_.size(); ++i) {
                const HistoryColumn& column = columns_[i];
                if (!row[i])
                    object[column.Name] = nullptr;
                else if (column.Kind == Type::Text)
                    object[column.Name] = *row[i];
                else
                    object[column.Name] = JsonNumber(column.Kind, *row[i]);
            }
            // The history holds UTF-8; a byte that is not is replaced rather
            // than failing the whole answer.
            text += anyRow_ ? ",\n " : "\n ";
            anyRow_ = true;
            text += object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        }
        break;
    }
    started_ = true;
    if (!text.empty()) out_(text);
}

void HistoryWriter::End() {
    if (format_ == HistoryFormat::Json) out_(started_ ? (anyRow_ ? "\n]\n" : "]\n") : "[]\n");
}

namespace {

std::string Written(HistoryFormat format, const HistoryTable& table) {
    std::string text;
    HistoryWriter writer(format, [&](const std::string& part) { text += part; });
    writer.Write(table);
    writer.End();
    return text;
}

} // namespace

std::string HistoryText(const HistoryTable& table) {
    return Written(HistoryFormat::Text, table);
}

std::string HistoryCsv(const HistoryTable& table) {
    return Written(HistoryFormat::Csv, table);
}

std::string HistoryJson(const HistoryTable& table) {
    return Written(HistoryFormat::Json, table);
}
