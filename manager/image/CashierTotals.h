#pragma once

#include "image/EcrModel.h"
#include "image/OneBasedArray.h"

#include <array>

struct CashierRecord;

// Slots of a cashier's row. The register sends gross, net, loan, pick-up,
// cash and one amount per tender; the report derives the negative amount.
// Slots 3 to 7 are not used.
namespace CashierSlot {
inline constexpr int Net = 0;
inline constexpr int Gross = 1;
inline constexpr int Negative = 2;
inline constexpr int Loan = 8;
inline constexpr int Pickup = 9;
inline constexpr int Cash = 10;
inline constexpr int TotalItl = 22;
inline constexpr int TotalEuro = 23;
// Tender-table entry k, 1..8.
constexpr int Tender(int k) {
    return Cash + k;
}
} // namespace CashierSlot

// The counters of the 20 cashiers, summed over the registers of one cashier
// read. It exists only while a cashier report runs.
struct CashierTotals {
    static constexpr int SlotCount = 24;
    using Row = std::array<double, SlotCount>;

    OneBasedArray<Row, EcrLimits::MaxCashiers> Rows;
};

// Adds one register's record of cashier `cashier` (1..20) to its row; a
// cashier or a slot outside the table is ignored.
void AddCashierRecord(CashierTotals& totals, int cashier, const CashierRecord& record);
