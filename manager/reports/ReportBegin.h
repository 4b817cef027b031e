#pragma once

#include "reports/Report.h"
#include "reports/ReportSources.h"

#include <string>

// The three lines every report starts with (title and date, the registers
// that contributed, a blank line), and the registers zeroing will address.
Report ReportBegin(const ReportSources& sources, const std::string& title);
