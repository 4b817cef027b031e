#pragma once

#include <cstdint>
#include <string>

namespace vemo::sim {

// One entry of the tender (currency) table.
struct TenderItem {
    std::string name;
    int decimals = 2;
    int rateDecimals = 0;
    bool foreign = false;
    uint32_t exchangeRate = 0;
};

} // namespace vemo::sim
