#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

struct SalesTotals;

// The answer to the totals request, gathered from all its blocks. Tender
// vectors hold tenders 1..m at indexes 0..m-1.
struct TotalsBlock {
    // Blocks the register's totals fill at most; later ones are dropped.
    static constexpr std::size_t MaxBlocks = 85;
    static constexpr std::size_t BlockSize = 192;

    int64_t DiscountAmount = 0;
    int64_t MarkupAmount = 0;
    int64_t VoidAmount = 0;
    int64_t RefundAmount = 0;
    int16_t DiscountCount = 0;
    int16_t MarkupCount = 0;
    int16_t VoidCount = 0;
    int16_t RefundCount = 0;
    int64_t LoanAmount = 0;
    int64_t PickupAmount = 0;
    int64_t CashAmount = 0;
    std::vector<int64_t> TenderAmount;
    int16_t CashCount = 0;
    std::vector<int16_t> TenderCount;
    std::array<int32_t, 24> HourReceipts{};
    std::array<int64_t, 24> HourAmount{};
};

// currencyCount 0 means the two fixed tenders (check, other tenders).
TotalsBlock DecodeTotalsBlock(std::string_view data, int currencyCount);

// Adds one register's totals to the run's sums.
void AddTotalsBlock(SalesTotals& totals, const TotalsBlock& block);
