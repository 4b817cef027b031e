#pragma once

#include "reports/Report.h"
#include "reports/ReportSources.h"

// The PLUs that sold anything: price, sold quantity and amount, stock, and
// the total amount.
Report ReportPlu(const ReportSources& sources);
