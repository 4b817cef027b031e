#pragma once

#include <array>
#include <cstdint>

namespace vemo::sim {

// The general options and VAT rates of the register.
struct RegisterOptions {
    bool idleTimeOff = false;
    bool closingLine = true;
    uint8_t setupByte = 0;
    uint8_t amountDecimals = 2;
    bool fiscal = false;
    uint8_t enabledCashiers = 4;
    uint16_t printerOptions = 0;
    std::array<int16_t, 9> vatRates{}; // hundredths of a percent
};

} // namespace vemo::sim
