#include "reports/ReportCsv.h"

#include "common/CsvText.h"
#include "reports/Report.h"
#include "reports/Windows1252.h"

std::string ReportCsv(const Report& report) {
    std::string text;
    text.reserve(64 * (report.Table.Rows.size() + 1));
    AppendCsvRow(text, report.Table.Header);
    for (const std::vector<std::string>& row : report.Table.Rows)
        AppendCsvRow(text, row);
    return Windows1252ToUtf8(text);
}
