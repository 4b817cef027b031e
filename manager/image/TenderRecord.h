#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class CharacterTable;

// One tender (foreign currency) as a register dumps it (18 bytes).
struct TenderRecord {
    static constexpr std::size_t Size = 18;

    std::string Descr;
    uint8_t Decimals = 0;     // bits 0-1
    uint8_t RateDecimals = 0; // bits 2-4
    bool ForeignCurrency = false;
    uint32_t ExchangeRate = 0;
};

TenderRecord DecodeTenderRecord(std::string_view record, const CharacterTable& table);
