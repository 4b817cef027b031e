/*
 * Checks the totals report on a day that the fixture sums from two registers. It covers the fixed
 * lines, the tender block, one line for each hour, the zero command, the hourly chart data,
 * foreign currency tenders with their own names and decimals, and the CSV export. The constructor
 * sets every figure in minor units. Tests that change the currencies then read back only the
 * tender block, through TenderBlock.
 */
#include "reports/ReportTotals.h"
#include "CsvRows.h"
#include "ReportFixture.h"
#include "reports/ReportCsv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Pads text with blanks on the right up to width. The text must not be longer than width.
std::string Label(const std::string& text, int width) {
    return text + std::string(static_cast<std::size_t>(width) - text.size(), ' ');
}

// The day of two registers, summed: amounts with 2 decimals, no currencies,
// receipts at 7 and at 23 o'clock.
class ReportTotalsTest : public ::testing::Test, protected ReportFixture {
  protected:
    ReportTotalsTest() {
        SalesTotals& totals = Image().Totals;
        Image().Model.AmountDecimals = 2;
        Image().Model.CurrencyCount = 0;
        totals.NetTotal = 100000;
        totals.DiscountAmount = 500;
        totals.DiscountCount = 2;
        totals.VoidAmount = 250;
        totals.VoidCount = 1;
        totals.RefundAmount = 1000;
        totals.RefundCount = 1;
        totals.MarkupAmount = 300;
        totals.MarkupCount = 3;
        totals.LoanAmount = 5000;
        totals.PickupAmount = 2000;
        totals.CashAmount = 80000;
        totals.CashCount = 40;
        // With no currencies, tender 1 is listed as "Check" and tender 2 as "Other Tenders".
        totals.TenderAmount[1] = 15000;
        totals.TenderCount[1] = 5;
        totals.TenderAmount[2] = 5000;
        totals.TenderCount[2] = 2;
        // Only hours 7 and 23 have receipts, so the other 22 hourly lines read a count of 0 and an
        // amount of 0.00.
        totals.HourReceipts[7] = 3;
        totals.HourAmount[7] = 1234;
        totals.HourReceipts[23] = 1;
        totals.HourAmount[23] = 99;
    }

    // Lines from "Cash" to the blank line before the hourly block.
    static std::vector<std::string> TenderBlock(const Report& report) {
        const auto& lines = report.Lines;
        std::size_t cash = 0;
        // rfind with start position 0 checks only the prefix, so the first line that begins with
        // "Cash " is found.
        while (cash < lines.size() && lines[cash].rfind("Cash ", 0) != 0)
            ++cash;
        std::size_t end = cash;
        // Stops at the first lone-blank line. If none follows, the block runs to the end of the
        // report.
        while (end < lines.size() && lines[end] != " ")
            ++end;
        return {lines.begin() + static_cast<long>(cash), lines.begin() + static_cast<long>(end)};
    }
};

TEST_F(ReportTotalsTest, TotalsThenTendersThenTheHours) {
    const Report report = ReportTotals(Sources());
    // Daily Gross Total is 1017.50, which is the net 1000.00 plus voids 2.50, discounts 5.00 and
    // refunds 10.00. Mark ups, loan and pick up are not part of it. Lines with a count are a
    // 27-character label plus a 4-character count; lines without one use a 31-character label.
    // Both make 46 characters before the 15-character amount.
    const std::vector<std::string> expected = {
        "      T O T A L S   S A L E S   12/12/26   10:00:00",
        Contributing,
        " ",
        Label("Daily Gross Total", 31) + "        1017.50",
        Label("Voids", 27) + "   1" + "           2.50",
        Label("Discounts", 27) + "   2" + "           5.00",
        Label("Refunds", 27) + "   1" + "          10.00",
        Label("Daily Net Total", 31) + "        1000.00",
        " ",
        Label("Mark Ups", 27) + "   3" + "           3.00",
        Label("Loan", 31) + "          50.00",
        Label("Pick Up", 31) + "          20.00",
        Label("Cash", 27) + "  40" + "         800.00",
        Label("Check", 27) + "   5" + "         150.00",
        Label("Other Tenders", 27) + "   2" + "          50.00",
        " ",
        "Hourly Sales Detail ",
    };
    // 17 fixed lines, ending with the hourly title, are followed by one line for each of the 24
    // hours.
    ASSERT_EQ(report.Lines.size(), expected.size() + 24);
    EXPECT_EQ(std::vector<std::string>(report.Lines.begin(), report.Lines.begin() + 17), expected);

    for (int hour = 0; hour < 24; ++hour) {
        char label[32];
        std::snprintf(label, sizeof label, "Hour  %02d:00 - %02d:59", hour, hour);
        const std::string& line = report.Lines[17 + static_cast<std::size_t>(hour)];
        EXPECT_EQ(line.substr(0, 26), Label(label, 26)) << hour;
        // Each hourly line is a 26-character label, 5 characters of receipts and a 15-character
        // amount.
        EXPECT_EQ(line.size(), 26u + 5 + 15) << hour;
    }
    EXPECT_EQ(report.Lines[17 + 7], Label("Hour  07:00 - 07:59", 26) + "    3" + "          12.34");
    EXPECT_EQ(report.Lines[17 + 23],
              Label("Hour  23:00 - 23:59", 26) + "    1" + "           0.99");
    EXPECT_EQ(report.Lines[17 + 12],
              Label("Hour  12:00 - 12:59", 26) + "    0" + "           0.00");
}

TEST_F(ReportTotalsTest, ZeroCommandAndTheHourlyChartsData) {
    Image().Credentials.Password = "4321=";
    const Report report = ReportTotals(Sources());
    EXPECT_EQ(report.ZeroCommand, "K506=4321=");
    // ZeroMessage adds a closing "K" to the zero command.
    EXPECT_EQ(ZeroMessage(report), "K506=4321=K");
    ASSERT_TRUE(report.Hourly);
    EXPECT_EQ(report.Hourly->Receipts[7], 3);
    EXPECT_EQ(report.Hourly->Amount[7], 1234);
    EXPECT_EQ(report.Hourly->Receipts[23], 1);
    EXPECT_EQ(report.Hourly->Amount[0], 0);
    // Hourly holds raw minor units and their decimals, so a chart can scale 1234 to 12.34.
    EXPECT_EQ(report.Hourly->AmountDecimals, 2);
}

TEST_F(ReportTotalsTest, ForeignCurrencyInItsOwnNameAndDecimals) {
    EcrConfigImage& image = Image();
    image.Model.CurrencyCount = 4;
    image.Model.AmountDecimals = 0;
    // This descriptor gives tender 1 its name and two decimals, so 12345 reads 123.45. The
    // station's own amounts, with AmountDecimals set to 0, stay whole, so cash reads 80000.
    image.Tenders[1] = {"DOLLARI USA", 9500, 4, 2, 1};
    image.Totals.TenderAmount[1] = 12345;
    image.Totals.TenderCount[1] = 3;
    image.Totals.TenderAmount[2] = 700;
    image.Totals.TenderCount[2] = 1;
    image.Totals.TenderAmount[4] = 42;
    image.Totals.TenderCount[4] = 1;
    // TenderAmount[3] has no name, so it is labelled "Tender 4" and shows a count of 0.
    // TenderAmount[4] is labelled "Tender 5" and holds 42.
    const std::vector<std::string> expected = {
        Label("Cash", 27) + "  40" + "          80000",
        Label("DOLLARI USA", 27) + "   3" + "         123.45",
        Label("Other Tenders", 27) + "   1" + "            700",
        Label("Tender 4", 27) + "   0" + "              0",
        Label("Tender 5", 27) + "   1" + "             42",
    };
    EXPECT_EQ(TenderBlock(ReportTotals(Sources())), expected);
}

TEST_F(ReportTotalsTest, AnEighthTenderThatIsNoCurrencyGoesByItsName) {
    EcrConfigImage& image = Image();
    image.Model.CurrencyCount = 8;
    image.Tenders[8].Descr = "BUONI";
    const std::vector<std::string> block = TenderBlock(ReportTotals(Sources()));
    // Cash plus the eight tenders that CurrencyCount 8 opens.
    ASSERT_EQ(block.size(), 9u);
    EXPECT_EQ(block[7].substr(0, 27), Label("Tender 8", 27));
    EXPECT_EQ(block[8].substr(0, 27), Label("BUONI", 27));
}

TEST_F(ReportTotalsTest, CsvReadsBackTheImagesFigures) {
    Image().Model.CurrencyCount = 1;
    Image().Tenders[1] = {"YEN", 1, 0, 0, 1};
    Image().Totals.TenderAmount[1] = 5000;
    const auto rows = CsvTable(ReportCsv(ReportTotals(Sources())));
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Item", "Count", "Amount"}));
    // The 11 items are Gross, Voids, Discounts, Refunds, Net, Mark Ups, Loan, Pick Up, Cash, YEN
    // and Other Tenders, followed by 24 hourly rows.
    EXPECT_EQ(rows.size(), 1u + 11 + 24);
    const SalesTotals& totals = Image().Totals;
    EXPECT_DOUBLE_EQ(std::stod(CsvRow(rows, "Daily Gross Total")[2]), 1017.50);
    // The gross total has no count, so its Count cell is empty.
    EXPECT_EQ(CsvRow(rows, "Daily Gross Total")[1], "");
    EXPECT_EQ(std::stoi(CsvRow(rows, "Voids")[1]), totals.VoidCount);
    EXPECT_DOUBLE_EQ(std::stod(CsvRow(rows, "Voids")[2]), totals.VoidAmount / 100);
    EXPECT_DOUBLE_EQ(std::stod(CsvRow(rows, "Cash")[2]), totals.CashAmount / 100);
    // With YEN's descriptor, the 5000 reads back unscaled rather than as 50.00.
    EXPECT_DOUBLE_EQ(std::stod(CsvRow(rows, "YEN")[2]), 5000);
    EXPECT_DOUBLE_EQ(std::stod(CsvRow(rows, "Other Tenders")[2]), totals.TenderAmount[2] / 100);
    EXPECT_EQ(CsvRow(rows, "Hour  07:00 - 07:59"),
              (std::vector<std::string>{"Hour  07:00 - 07:59", "3", "12.34"}));
}

} // namespace
