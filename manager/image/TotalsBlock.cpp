/*
 * Decodes the totals answer into a TotalsBlock read at fixed byte offsets, and adds blocks into a
 * SalesTotals sum. The tender amounts follow the cash amount, so their number moves the cash count
 * and the tender counts that come after them. The hourly area sits at fixed offsets whatever that
 * number. The data must therefore be decoded with the currency count that matches its layout.
 * AddTotalsBlock then moves tender j from index j-1 of the block to slot j of the totals.
 */
#include "image/TotalsBlock.h"

#include "image/DumpNumbers.h"
#include "image/EcrModel.h"
#include "image/SalesTotals.h"

#include <algorithm>

TotalsBlock DecodeTotalsBlock(std::string_view data, int currencyCount) {
    TotalsBlock block;
    // A count of 0 or below falls back to the two fixed tenders. Larger counts are capped at
    // EcrLimits::MaxTenders.
    const int tenders = currencyCount > 0 ? std::min(currencyCount, EcrLimits::MaxTenders) : 2;
    block.DiscountAmount = DumpInt48(data, 82);
    block.MarkupAmount = DumpInt48(data, 88);
    block.VoidAmount = DumpInt48(data, 94);
    block.RefundAmount = DumpInt48(data, 100);
    block.DiscountCount = DumpInt16(data, 106);
    block.MarkupCount = DumpInt16(data, 108);
    block.VoidCount = DumpInt16(data, 110);
    block.RefundCount = DumpInt16(data, 112);
    block.LoanAmount = DumpInt48(data, 114);
    block.PickupAmount = DumpInt48(data, 120);
    block.CashAmount = DumpInt48(data, 126);
    // Tender j's amount sits 6*j bytes after the cash amount at 126: tender 1 at 132, tender 2 at
    // 138.
    for (int j = 1; j <= tenders; ++j)
        block.TenderAmount.push_back(DumpInt48(data, 126 + 6 * static_cast<std::size_t>(j)));
    // The counts start right after the last tender amount. With 2 tenders this is 126 + 6*3 = 144:
    // the cash count is there, and the tender counts are at 146 and 148.
    const std::size_t countsAt = 126 + 6 * static_cast<std::size_t>(tenders + 1);
    block.CashCount = DumpInt16(data, countsAt);
    for (int j = 1; j <= tenders; ++j)
        block.TenderCount.push_back(DumpInt16(data, countsAt + 2 * static_cast<std::size_t>(j)));
    for (std::size_t hour = 0; hour < 24; ++hour) {
        block.HourReceipts[hour] = DumpInt32(data, 782 + 10 * hour);
        block.HourAmount[hour] = DumpInt48(data, 786 + 10 * hour);
    }
    return block;
}

void AddTotalsBlock(SalesTotals& totals, const TotalsBlock& block) {
    totals.DiscountAmount += static_cast<double>(block.DiscountAmount);
    totals.MarkupAmount += static_cast<double>(block.MarkupAmount);
    totals.VoidAmount += static_cast<double>(block.VoidAmount);
    totals.RefundAmount += static_cast<double>(block.RefundAmount);
    totals.DiscountCount += block.DiscountCount;
    totals.MarkupCount += block.MarkupCount;
    totals.VoidCount += block.VoidCount;
    totals.RefundCount += block.RefundCount;
    totals.LoanAmount += static_cast<double>(block.LoanAmount);
    totals.PickupAmount += static_cast<double>(block.PickupAmount);
    totals.CashAmount += static_cast<double>(block.CashAmount);
    totals.CashCount += block.CashCount;
    // The second bound stops at slot 8 of the nine-slot arrays, so any tender past the eighth is
    // not added. A block from DecodeTotalsBlock has as many counts as amounts.
    for (std::size_t j = 0; j < block.TenderAmount.size() && j + 1 < totals.TenderAmount.size();
         ++j) {
        totals.TenderAmount[j + 1] += static_cast<double>(block.TenderAmount[j]);
        totals.TenderCount[j + 1] += block.TenderCount[j];
    }
    for (std::size_t hour = 0; hour < 24; ++hour) {
        totals.HourReceipts[hour] += block.HourReceipts[hour];
        totals.HourAmount[hour] += static_cast<double>(block.HourAmount[hour]);
    }
}
