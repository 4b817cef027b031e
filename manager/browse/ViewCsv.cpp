/*
 * Writes a header row, then one row per record in the order of `rows`. Only names and text cells
 * pass through the caller's converter.
 */
#include "browse/ViewCsv.h"

#include "common/CsvText.h"

std::string ViewCsv(const ArticleTable& table, const std::vector<uint32_t>& rows,
                    const std::vector<int>& fields,
                    const std::function<std::string(std::string_view)>& toUtf8) {
    std::string out;
    std::vector<std::string> row;
    for (int field : fields)
        row.push_back(toUtf8(table.File().FieldAt(static_cast<std::size_t>(field)).Name));
    AppendCsvRow(out, row);
    for (uint32_t record : rows) {
        row.clear();
        for (int field : fields) {
            const auto f = static_cast<std::size_t>(field);
            const char type = table.File().FieldAt(f).Type;
            if (type == 'L')
                row.emplace_back(table.Logical(record, f) ? "T" : "F");
            else if (type == 'N' || type == 'F')
                row.emplace_back(table.Text(record, f));
            else
                row.push_back(toUtf8(table.Text(record, f)));
        }
        // Each row is appended as soon as it is built, so `row` is reused and never holds more
        // than one record.
        AppendCsvRow(out, row);
    }
    return out;
}
