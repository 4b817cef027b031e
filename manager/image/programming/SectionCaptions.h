#pragma once

// Caption table entries that name the sections of a programming file.
namespace SectionCaption {
inline constexpr int PluDescription = 1;
inline constexpr int PluPrices = 2;
inline constexpr int PluOpenOption = 3;
inline constexpr int PluMajorDept = 4;
inline constexpr int PluSingleItem = 5;
inline constexpr int PluBarCodes = 6;
inline constexpr int Departments = 82;
inline constexpr int Cashiers = 83;
inline constexpr int Messages = 84;
inline constexpr int VatRates = 86;
inline constexpr int Options = 87;
inline constexpr int Header = 88;
inline constexpr int PluNumber = 102;
inline constexpr int Currencies = 207;
} // namespace SectionCaption
