#pragma once

#include <cstdint>
#include <string>

namespace vemo::sim {

// One department; texts in register character codes, money in minor units.
struct DepartmentItem {
    std::string description;
    int vatCode = 0; // 0-based
    bool singleItem = false;
    uint32_t price = 0;
    int32_t soldAmount = 0;
    uint32_t itemsSold = 0;
    uint8_t entryLimit = 0;
};

} // namespace vemo::sim
