#pragma once

#include "reports/Report.h"
#include "reports/ReportSources.h"

// Every department in use with its VAT code, preset price, sold amount and
// items sold, and the total amount.
Report ReportDepartments(const ReportSources& sources);
