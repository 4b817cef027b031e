/*
 * Plain zero-initialised aggregate; DumpEncoder writes its fields into the totals block at fixed
 * offsets and tests four of them for the sales-memory check.
 */
#pragma once

#include <array>
#include <cstdint>

namespace vemo::sim {

// The day's financial counters of the register, in minor units.
struct SalesCounters {
    int64_t discountAmount = 0;
    int64_t markupAmount = 0;
    int64_t voidAmount = 0;
    int64_t refundAmount = 0;
    int16_t discountCount = 0;
    int16_t markupCount = 0;
    int16_t voidCount = 0;
    int16_t refundCount = 0;
    int64_t loanAmount = 0;
    int64_t pickupAmount = 0;
    int64_t cashAmount = 0;
    int16_t cashCount = 0;
    std::array<int64_t, 8> tenderAmount{};
    std::array<int16_t, 8> tenderCount{};
    // Indexed by hour of the day, 0 to 23, alongside hourAmount.
    std::array<int32_t, 24> hourReceipts{};
    std::array<int64_t, 24> hourAmount{};
    int64_t dailyNetTotal = 0;
};

} // namespace vemo::sim
