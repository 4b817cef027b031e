/*
 * Adds one register's cashier record into the running totals: each amount goes to its slot in that
 * cashier's row, so reading several registers sums them.
 */
#include "image/CashierTotals.h"

#include "image/CashierRecord.h"

void AddCashierRecord(CashierTotals& totals, int cashier, const CashierRecord& record) {
    if (!decltype(totals.Rows)::Contains(cashier)) return;
    CashierTotals::Row& row = totals.Rows[cashier];
    for (const CashierRecord::Amount& amount : record.Amounts)
        if (amount.Slot >= 0 && amount.Slot < CashierTotals::SlotCount)
            row[static_cast<std::size_t>(amount.Slot)] += static_cast<double>(amount.Value);
}
