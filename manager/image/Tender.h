#pragma once

#include <cstdint>
#include <string>

// A tender of the register: in practice a foreign currency.
struct Tender {
    std::string Descr;         // up to 11 characters
    uint32_t ExchangeRate = 1; // with RateDecimals implied decimals
    uint8_t RateDecimals = 0;  // 0..7
    uint8_t Decimals = 0;      // 0..3
    uint8_t ForeignCurrency = 0;

    bool operator==(const Tender&) const = default;
};
