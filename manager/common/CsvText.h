#pragma once

#include <string>
#include <vector>

// One CSV row: comma-separated, a field quoted (quotes doubled) where it
// holds a comma, a quote or a line end; CR LF at the end, as spreadsheets
// expect.
void AppendCsvRow(std::string& out, const std::vector<std::string>& row);
