/*
 * Turns the article table into CSV text. VisibleRecords lists the undeleted record numbers, and
 * ArticlesCsv writes a header of field names and one row per listed record, each cell passed
 * through ExportFieldText. A single CodePageText, built per export, converts names and text fields
 * from the table's code page to UTF-8.
 */
#include "transfer/ArticleCsv.h"

#include "common/CsvText.h"
#include "transfer/CodePageText.h"

std::string ExportFieldText(const DbfField& field, std::string_view bytes,
                            const CodePageText& codePage) {
    // Numeric fields keep their stored digits, only trimmed, so nothing is rounded or reformatted;
    // every other type apart from logicals is decoded as text.
    if (field.Type == 'L') return ReadLogical(bytes) ? "T" : "F";
    const std::string_view text = TrimField(bytes);
    if (field.Type == 'N' || field.Type == 'F') return std::string(text);
    return codePage.ToUtf8(text);
}

std::vector<uint32_t> VisibleRecords(const ArticleTable& table) {
    std::vector<uint32_t> records;
    records.reserve(table.RecordCount());
    for (uint32_t record = 0; record < table.RecordCount(); ++record)
        if (table.IsVisible(record)) records.push_back(record);
    return records;
}

std::string ArticlesCsv(const ArticleTable& table, const std::vector<uint32_t>& records) {
    const DbfFile& file = table.File();
    const CodePageText codePage(table.CodePage());
    std::string out;
    // Reserves about 10% more than the raw record bytes for separators and quotes: 100 records of
    // 200 bytes reserve 101*200*11/10 = 22220.
    out.reserve((records.size() + 1) * file.Header().RecordLength * 11 / 10);
    std::vector<std::string> row;
    for (std::size_t field = 0; field < file.FieldCount(); ++field)
        row.push_back(codePage.ToUtf8(file.FieldAt(field).Name));
    AppendCsvRow(out, row);
    for (uint32_t record : records) {
        // A record deleted after the list was made is left out rather than written as an empty
        // row.
        if (!table.IsVisible(record)) continue;
        row.clear();
        for (std::size_t field = 0; field < file.FieldCount(); ++field)
            row.push_back(
                ExportFieldText(file.FieldAt(field), file.Field(record, field), codePage));
        AppendCsvRow(out, row);
    }
    return out;
}
