/*
 * Fixed indices into the caption table for the titles, column headings and labels of the reports.
 * Each number must match its entry in the table, and the text and table forms of a report read the
 * same entries.
 */
#pragma once

// Entries of the caption table the reports print.
namespace ReportCaption {
// EcrList is the format passed to EcrListText; Contributing heads the register list in the text
// and in the preamble.
inline constexpr int EcrList = 156;
inline constexpr int Contributing = 161;
// Title and column headings of the cashier report.
inline constexpr int CashiersTitle = 162;
inline constexpr int Cashier = 163;
inline constexpr int Gross = 164;
inline constexpr int Negative = 165;
inline constexpr int Net = 166;
inline constexpr int Loan = 167;
inline constexpr int PickUp = 168;
inline constexpr int Cash = 169;
inline constexpr int Check = 170;
inline constexpr int OtherTenders = 171;
inline constexpr int TotalsTitle = 172;
inline constexpr int DailyGrossTotal = 173;
inline constexpr int Voids = 174;
inline constexpr int Discounts = 175;
inline constexpr int Refunds = 176;
inline constexpr int DailyNetTotal = 177;
inline constexpr int MarkUps = 178;
// Title, column headings and total label of the department report.
inline constexpr int DepartmentsTitle = 179;
inline constexpr int Dept = 180;
inline constexpr int Name = 181;
inline constexpr int VatNumber = 182;
inline constexpr int Price = 183;
inline constexpr int SoldAmount = 184;
inline constexpr int SoldQty = 185;
inline constexpr int Total = 186;
inline constexpr int PluTitle = 187;
inline constexpr int Plu = 188;
inline constexpr int EanCode = 189;
inline constexpr int Major = 190;
inline constexpr int Inventory = 191;
// "Tender 4" is entry 211: tender-table entry k (3..7) is labelled 208 + k.
inline constexpr int TenderBase = 208;
inline constexpr int HourlySalesDetail = 218;
inline constexpr int Hour = 219;
// These two columns appear in the cashier report only when some cashier has Total ITL or Total
// EURO figures.
inline constexpr int TotalItl = 220;
inline constexpr int TotalEuro = 221;
} // namespace ReportCaption
