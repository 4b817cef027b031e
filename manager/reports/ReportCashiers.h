#pragma once

#include "image/CashierTotals.h"
#include "reports/Report.h"
#include "reports/ReportSources.h"

// The 20 cashiers with their gross, negative and net amounts, loans,
// pick-ups, cash and tenders, from the counters of the cashier read.
Report ReportCashiers(const ReportSources& sources, const CashierTotals& cashiers);

// A cashier's row as the report prints it: the negative amount derived, and
// the net too when the register has no currencies and sends none.
CashierTotals::Row WithNegativeAndNet(CashierTotals::Row row, int currencyCount);
