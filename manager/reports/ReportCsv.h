#pragma once

#include <string>

struct Report;

// The report as CSV: the rows that name it (its title, "Date" with the date
// and the time, "Contributing" with the registers read) and an empty row,
// then the table's header row and one row per line item; comma-separated,
// quoted where a field needs it, CR LF line ends, UTF-8.
std::string ReportCsv(const Report& report);
