/*
 * Writes CSV rows for spreadsheets. Each field first passes through NeutraliseFormula, which puts
 * an apostrophe before text that would run as a formula, and is then quoted only when it holds a
 * comma, quote or line end. RestoreFormula uses the same test to remove that apostrophe from a
 * cell read back.
 */
#include "common/CsvText.h"

namespace {

// A sign, digits and at most one '.' or ',', as in "-12,50". A lone sign or point has no digits
// and is not a number.
bool IsPlainNumber(std::string_view text) {
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
    bool digits = false, point = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits = true;
        } else if ((c == '.' || c == ',') && !point) {
            point = true;
        } else {
            return false;
        }
    }
    return digits;
}

// Whether the text, its leading apostrophes looked through, would be run.
bool RunsAsFormula(std::string_view text) {
    // A text made only of apostrophes has nothing after them, so it never counts as a formula.
    const std::size_t start = text.find_first_not_of('\'');
    if (start == std::string_view::npos) return false;
    const std::string_view rest = text.substr(start);
    if (std::string_view("=+-@\t\r").find(rest.front()) == std::string_view::npos) return false;
    return !IsPlainNumber(rest);
}

bool NeedsQuotes(const std::string& field) {
    return field.find_first_of(",\"\r\n") != std::string::npos;
}

void AppendField(std::string& out, const std::string& plain) {
    const std::string field = NeutraliseFormula(plain);
    if (!NeedsQuotes(field)) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        // Quotes are doubled inside the quoted field, so a"b is written as "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

std::string NeutraliseFormula(std::string_view text) {
    if (!RunsAsFormula(text)) return std::string(text);
    return "'" + std::string(text);
}

std::string RestoreFormula(std::string_view cell) {
    // "'=A1" is looked through to "=A1" and written as "''=A1". That text still tests as a
    // formula, so exactly one apostrophe comes off again.
    if (cell.starts_with('\'') && RunsAsFormula(cell)) cell.remove_prefix(1);
    return std::string(cell);
}

void AppendCsvRow(std::string& out, const std::vector<std::string>& row) {
    for (std::size_t n = 0; n < row.size(); ++n) {
        if (n > 0) out += ',';
        AppendField(out, row[n]);
    }
    out += "\r\n";
}
