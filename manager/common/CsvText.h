#pragma once

#include <string>
#include <string_view>
#include <vector>

// One CSV row: comma-separated, a field quoted (quotes doubled) where it
// holds a comma, a quote or a line end; CR LF at the end, as spreadsheets
// expect. A field a spreadsheet would run as a formula is written as
// NeutraliseFormula gives it.
void AppendCsvRow(std::string& out, const std::vector<std::string>& row);

// A spreadsheet runs a cell beginning with =, +, -, @, a tab or a CR as a
// formula (numbers aside): such a text gets an apostrophe in front, which
// the spreadsheet shows as a text marker. Leading apostrophes are looked
// through, so that a text that begins with one gets one more and
// RestoreFormula gives every text back as it was.
std::string NeutraliseFormula(std::string_view text);
// The text NeutraliseFormula was given, for a cell read back.
std::string RestoreFormula(std::string_view cell);
