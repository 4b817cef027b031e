#include "image/TypeBlock.h"

#include "image/DumpNumbers.h"
#include "image/EcrConfigImage.h"

#include <algorithm>

TypeBlock DecodeTypeBlock(std::string_view data) {
    TypeBlock block;
    block.AnnouncedVatCount = DumpByte(data, 2);
    block.VatFlags = DumpByte(data, 15);
    block.BarCodeEnabled = (DumpByte(data, 22) & 0x02) != 0;
    block.TenderTableInUse = (DumpByte(data, 22) & 0x40) != 0;
    block.EntryLimitEnabled = (DumpByte(data, 23) & 0x08) != 0;
    block.OptionMask = DumpUInt16(data, 24);
    block.HasTableSizes = data.size() >= 31;
    if (block.HasTableSizes) {
        block.DeptCount = DumpByte(data, 27);
        block.PluCount = DumpUInt16(data, 28);
        block.HeaderLineCount = DumpByte(data, 31);
        block.CashierNameLen = DumpByte(data, 32);
    }
    block.HasCurrencyCount = data.size() >= 34;
    if (block.HasCurrencyCount) block.CurrencyCount = DumpByte(data, 33) - 1;
    return block;
}

void ApplyTypeBlock(EcrConfigImage& image, const TypeBlock& block, bool totalKeyM) {
    EcrModel& model = image.Model;
    int vatCount = block.AnnouncedVatCount;
    if (vatCount == 0 || vatCount > EcrLimits::MaxVatRates) vatCount = EcrLimits::MaxVatRates;
    model.VatFlags = block.VatFlags;
    // Bit 4: the register counts one rate more than it lets the operator set.
    if ((block.VatFlags & 0x10) != 0) --vatCount;
    model.VatCount = static_cast<uint8_t>(vatCount);
    model.OptionMask = block.OptionMask;
    model.BarCodeEnabled = block.BarCodeEnabled;
    model.EntryLimitEnabled = block.EntryLimitEnabled;
    model.CurrencyCount = 0;
    model.CurrenciesEnabled = false;
    model.TotalKey = totalKeyM ? 'm' : 'X';
    if (block.HasTableSizes) {
        model.DeptCount = std::min<int>(block.DeptCount, EcrLimits::MaxDepartments);
        model.PluCount = std::min<int>(block.PluCount, EcrLimits::MaxPlus);
        // The byte at 30 does not hold the line length on every model; all
        // models that send table sizes print 18 characters.
        model.LineLen = 18;
        // Every file and form has the last header line (the one after the
        // options word); a register that announces none still gets that one.
        model.HeaderLineCount =
            std::clamp<int>(block.HeaderLineCount, 1, EcrLimits::MaxHeaderLines);
        // Not capped: it sizes the cashier records of the dump.
        model.CashierNameLen = block.CashierNameLen;
    }
    if (block.HasCurrencyCount) {
        model.CurrencyCount = std::clamp(block.CurrencyCount, 0, EcrLimits::MaxTenders);
        if (model.CurrencyCount > 0) {
            if (model.CurrencyCount > 2) model.TotalKey = 'm';
            model.CurrenciesEnabled = block.TenderTableInUse;
        }
    }
    model.SetFromTypeRead = true;
    if (image.PluInUse > model.PluCount) image.PluInUse = static_cast<int16_t>(model.PluCount);
}
