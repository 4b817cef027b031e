#pragma once

#include <string>

struct Report;

// The report's table as CSV: a header row, then one row per line item;
// comma-separated, quoted where a field needs it, CR LF line ends, UTF-8.
std::string ReportCsv(const Report& report);
