#include "reports/ReportCsv.h"

#include "reports/Report.h"
#include "reports/Windows1252.h"

namespace {

bool NeedsQuotes(const std::string& field) {
    return field.find_first_of(",\"\r\n") != std::string::npos;
}

void AppendField(std::string& out, const std::string& field) {
    if (!NeedsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

void AppendRow(std::string& out, const std::vector<std::string>& row) {
    for (std::size_t n = 0; n < row.size(); ++n) {
        if (n > 0) out += ',';
        AppendField(out, row[n]);
    }
    out += "\r\n";
}

} // namespace

std::string ReportCsv(const Report& report) {
    std::string text;
    text.reserve(64 * (report.Table.Rows.size() + 1));
    AppendRow(text, report.Table.Header);
    for (const std::vector<std::string>& row : report.Table.Rows)
        AppendRow(text, row);
    return Windows1252ToUtf8(text);
}
