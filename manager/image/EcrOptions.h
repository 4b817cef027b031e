#pragma once

#include <cstdint>

// General options of the register. Bits of PrinterOptions: 0-1 baud code,
// 2 VAT id on items, 3 VAT printout, 4-5 printed header lines, 6 trailer
// printed, 7 printer lines to the PC, 8-12 double height of header lines 1-5,
// 13 double height of the trailer, 14 tax option, 15 add-on VAT.
struct EcrOptions {
    uint16_t PrinterOptions = 0;
    uint8_t DiscountOff = 0; // 0 = discount key enabled
    uint8_t MarkupOff = 0;   // 0 = mark-up key enabled
    int16_t PresetDiscount = 0;
    int16_t PresetMarkup = 0;
    int16_t IdleTimeOff = 0; // 0 = show the time when idle

    bool operator==(const EcrOptions&) const = default;
};
