#include "reports/ReportCsv.h"

#include "common/CsvText.h"
#include "common/Utf8Text.h"
#include "reports/Report.h"

std::string ReportCsv(const Report& report) {
    std::string text;
    text.reserve(64 * (report.Table.Rows.size() + 1));
    for (const std::vector<std::string>& row : report.Table.Preamble)
        AppendCsvRow(text, row);
    // An empty row between the header and the table, as a person would
    // leave one, so that the table starts on a row of its own.
    if (!report.Table.Preamble.empty()) AppendCsvRow(text, {""});
    AppendCsvRow(text, report.Table.Header);
    for (const std::vector<std::string>& row : report.Table.Rows)
        AppendCsvRow(text, row);
    return Windows1252ToUtf8(text);
}
