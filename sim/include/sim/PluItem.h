#pragma once

#include <cstdint>
#include <string>

namespace vemo::sim {

// One PLU as the register stores it; texts in register character codes.
struct PluItem {
    std::string description; // up to 11 register bytes
    int department = 0;      // 0-based
    bool singleItem = false;
    bool openPrice = false;
    int32_t price = 0;
    int32_t soldAmount = 0;   // open-price PLUs count money, not a price
    int32_t soldQuantity = 0; // thousandths
    int32_t stock = 0;
    std::string barCode; // up to 13 digits
};

} // namespace vemo::sim
