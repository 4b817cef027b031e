#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The answer to the VAT and options request, gathered from all its blocks.
struct OptionBlock {
    // The register's option data are this long at most; what comes beyond
    // is dropped.
    static constexpr std::size_t MaxSize = 2500;

    bool IdleTimeOff = false;
    bool ClosingLine = false;
    std::vector<int16_t> VatRates; // as stored: a negative rate becomes 10000
    int64_t DailyNetTotal = 0;
    uint8_t SetupByte = 0;
    uint8_t AmountDecimals = 0;
    bool Fiscal = false;
    uint8_t EnabledCashiers = 0;
    uint16_t PrinterOptions = 0;

    // Appends one block's data to what has arrived, up to MaxSize.
    static void Gather(std::string& gathered, std::string_view blockData);
};

// vatCount rates are taken (at most 9). Fields beyond the data read as zero.
OptionBlock DecodeOptionBlock(std::string_view data, int vatCount);

// A negative rate from a register marks a rate it does not use; the image
// holds it as 10000 (100.00 %), which the editors show as unused.
int16_t StoredVatRate(int16_t registerRate);
