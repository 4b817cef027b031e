#pragma once

#include "reports/Report.h"
#include "reports/ReportSources.h"

struct CashierTotals;

// The 20 cashiers with their gross, negative and net amounts, loans,
// pick-ups, cash and tenders, from the counters of the cashier read.
Report ReportCashiers(const ReportSources& sources, const CashierTotals& cashiers);
