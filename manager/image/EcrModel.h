#pragma once

#include <cstdint>
#include <string>

// What the connected registers can hold. Every table walk, record length and
// programming section is sized from these, so the start values are those of
// the most common model until a register, a file or the operator says better.
struct EcrModel {
    std::string ModelCode; // two digits from the identification, "05", "11", ...
    int32_t DeptCount = 9;
    int32_t PluCount = 3500;
    int32_t CurrencyCount = 0;
    int32_t CashierNameLen = 20;
    int32_t LineLen = 24;
    int32_t HeaderLineCount = 5;
    uint8_t VatCount = 9;
    uint8_t VatFlags = 0;
    uint8_t SetupByte = 255;
    uint16_t OptionMask = 0;
    bool BarCodeEnabled = false;
    bool EntryLimitEnabled = false;
    bool CurrenciesEnabled = false;
    bool Fiscal = false;
    bool ClosingLine = false;
    char TotalKey = 'X';
    uint8_t AmountDecimals = 2;

    // Once a register's own type data have been read in this run, neither the
    // identification defaults nor a file may override the fiscal flag and the
    // model code: the register knows better than any stored guess.
    bool SetFromTypeRead = false;

    bool operator==(const EcrModel&) const = default;
};

// The largest tables any model has; the image is sized to these.
namespace EcrLimits {
inline constexpr int MaxPlus = 3500;
inline constexpr int MaxDepartments = 16;
inline constexpr int MaxTenders = 8;
inline constexpr int MaxCashiers = 20;
inline constexpr int MaxVatRates = 9;
inline constexpr int MaxHeaderLines = 8;
inline constexpr int MaxMessages = 10;
inline constexpr int MaxLineLen = 24;
inline constexpr int MaxCashierNameLen = 20;
inline constexpr int DescrLen = 11;
inline constexpr int BarCodeLen = 13;
} // namespace EcrLimits
