#pragma once

#include <array>
#include <cstdint>

// Totals read from the registers, summed over every register of one read.
// Tender arrays are indexed 1..8 (slot 0 unused) like the register's tenders.
struct SalesTotals {
    double NetTotal = 0;
    double DiscountAmount = 0;
    double MarkupAmount = 0;
    double VoidAmount = 0;
    double RefundAmount = 0;
    double LoanAmount = 0;
    double PickupAmount = 0;
    double CashAmount = 0;
    std::array<double, 9> TenderAmount{};
    std::array<double, 24> HourReceipts{};
    std::array<double, 24> HourAmount{};
    int32_t DiscountCount = 0;
    int32_t MarkupCount = 0;
    int32_t VoidCount = 0;
    int32_t RefundCount = 0;
    int32_t CashCount = 0;
    std::array<int32_t, 9> TenderCount{};

    bool operator==(const SalesTotals&) const = default;
};
