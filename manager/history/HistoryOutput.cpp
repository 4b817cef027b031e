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
        if (!started_) text += "[";
        for (const auto& row : part.Rows) {
            text += anyRow_ ? ",\n {" : "\n {";
            anyRow_ = true;
            for (std::size_t i = 0; i < row.size() && i < columns_.size(); ++i) {
                if (i) text += ", ";
                text += JsonString(columns_[i].Name) + ": ";
                if (!row[i])
                    text += "null";
                else if (columns_[i].Kind == Type::Text)
                    text += JsonString(*row[i]);
                else
                    text += *row[i];
            }
            text += "}";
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
