#pragma once

#include "image/EcrRecord.h"

#include <cstdint>
#include <string_view>

class CharacterTable;

// Sections of a programming file, by the code the register knows them by.
enum class SectionCode {
    DepartmentDescriptions = 601,
    DepartmentPrices = 602,
    DepartmentVatCodes = 603,
    DepartmentSingleItem = 604,
    HeaderLines = 605,
    TrailerLine = 606,
    VatRates = 607,
    PrinterOptions = 608,
    CashierNames = 609,
    Messages = 610,
    PluDescriptions = 611,
    PluPrices = 612,
    PluDepartments = 613,
    PluSingleItem = 614,
    PluOpenPrice = 616,
    PluBarCodes = 617,
    IdleTimeDisplay = 625,
    OpenClose = 627,
    DepartmentEntryLimits = 628,
    Tenders = 629,
    EnabledCashiers = 630,
    FiscalHeader = 802,
};

// `password` is the entered password followed by "=", or empty: it goes
// into the records as it is held.
EcrRecord OpeningLine(std::string_view password); // "627=" password "0=K"
EcrRecord ClosingLine(std::string_view password); // "627=" password "1=K"
EcrRecord SectionHeader(SectionCode code, std::string_view password);
// The header of a one-PLU section: code "=" password n "=".
EcrRecord SingleItemHeader(SectionCode code, std::string_view password, int item);
EcrRecord StartLine(int firstItem);
EcrRecord ValueLine(int64_t value);
// Text through the character table, at most maxChars characters of it.
EcrRecord TextValueLine(std::string_view text, std::size_t maxChars, const CharacterTable& table);
// A bar code goes as its digits, not through the character table.
EcrRecord BarCodeValueLine(std::string_view barCode);
// "=" alone: the register leaves one item as it is.
EcrRecord GapLine();
EcrRecord SectionEnd(char totalKey, bool withK);
// A value that ends its one-item section at once: value "=" TotalKey "K".
EcrRecord SingleItemValueLine(std::string_view value, char totalKey);
