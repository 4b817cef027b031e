#pragma once

#include <cstdint>
#include <string>

namespace vemo::sim {

// What the model data dump announces, and what bounds the tables.
struct ModelParameters {
    std::string modelCode = "05"; // two digits
    std::string typeCode = "0B";  // two characters
    uint8_t vatCount = 4;
    uint8_t vatFlags = 0;
    bool barCodeEnabled = true;
    bool tenderTableInUse = false;
    bool entryLimitEnabled = false;
    uint16_t optionMask = 0;
    uint8_t departmentCount = 8;
    uint16_t pluCount = 500;
    uint8_t lineLength = 18;
    uint8_t headerLineCount = 5;
    uint8_t cashierNameLength = 10;
    uint8_t currencyCount = 0;
};

} // namespace vemo::sim
