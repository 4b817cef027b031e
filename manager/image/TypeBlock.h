#pragma once

#include <cstdint>
#include <string_view>

struct EcrConfigImage;

// The answer to the model data request: what the register says it can hold.
struct TypeBlock {
    uint8_t AnnouncedVatCount = 0;
    uint8_t VatFlags = 0;
    bool BarCodeEnabled = false;
    bool TenderTableInUse = false;
    bool EntryLimitEnabled = false;
    uint16_t OptionMask = 0;

    // Older registers send a shorter block without the table sizes.
    bool HasTableSizes = false; // at least 31 bytes
    uint8_t DeptCount = 0;
    uint16_t PluCount = 0;
    uint8_t HeaderLineCount = 0;
    uint8_t CashierNameLen = 0;

    bool HasCurrencyCount = false; // at least 34 bytes
    int CurrencyCount = 0;         // the announced number minus one, as sent
};

TypeBlock DecodeTypeBlock(std::string_view data);

// Sets the model parameters from a register's type data and marks them as
// such, so that later identifications and files do not override them.
// totalKeyM: the operator ticked "TOT = 'm'" on the type form.
// Counts beyond the image's tables are held at the table size: the readers
// and the forms index the tables by these counts. The header has at least
// one line.
void ApplyTypeBlock(EcrConfigImage& image, const TypeBlock& block, bool totalKeyM);
