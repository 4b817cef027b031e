#pragma once

#include "reports/Report.h"
#include "reports/ReportSources.h"

// The total sales of the registers read: gross and net totals, voids,
// discounts, refunds, mark-ups, loans, pick-ups, cash and tenders, then the
// receipts and amount of every hour of the day.
Report ReportTotals(const ReportSources& sources);
