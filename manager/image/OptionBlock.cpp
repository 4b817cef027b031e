/*
 * Gathers the options answer across its blocks and decodes fixed byte offsets into flags, VAT
 * rates, the daily total and counts; offsets past a short dump read as zero.
 */
#include "image/OptionBlock.h"

#include "image/DumpNumbers.h"
#include "image/EcrModel.h"

#include <algorithm>

void OptionBlock::Gather(std::string& gathered, std::string_view blockData) {
    if (gathered.size() >= MaxSize) return;
    // With 2400 bytes gathered, a 192-byte block adds only its first 100.
    gathered.append(blockData.substr(0, MaxSize - gathered.size()));
}

int16_t StoredVatRate(int16_t registerRate) {
    return registerRate < 0 ? 10000 : registerRate;
}

OptionBlock DecodeOptionBlock(std::string_view data, int vatCount) {
    OptionBlock block;
    const uint8_t flags = DumpByte(data, 33);
    block.IdleTimeOff = (flags & 0x04) != 0;
    block.ClosingLine = (flags & 0x08) != 0;
    // A vatCount of 12 takes 9 rates, at offsets 104 to 120, two bytes each.
    const int rates = std::clamp(vatCount, 0, EcrLimits::MaxVatRates);
    for (int n = 0; n < rates; ++n)
        block.VatRates.push_back(
            StoredVatRate(DumpInt16(data, 104 + 2 * static_cast<std::size_t>(n))));
    block.DailyNetTotal = DumpInt48(data, 248);
    block.SetupByte = DumpByte(data, 294);
    block.AmountDecimals = DumpByte(data, 300);
    block.Fiscal = (DumpByte(data, 641) & 0x80) != 0;
    block.EnabledCashiers = DumpByte(data, 643);
    block.PrinterOptions = DumpUInt16(data, 674);
    return block;
}
