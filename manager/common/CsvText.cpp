#include "common/CsvText.h"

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

} // namespace

void AppendCsvRow(std::string& out, const std::vector<std::string>& row) {
    for (std::size_t n = 0; n < row.size(); ++n) {
        if (n > 0) out += ',';
        AppendField(out, row[n]);
    }
    out += "\r\n";
}
