/*
 * Checks the cashiers report that ReportCashiers builds from CashierTotals and the fixture's
 * image. The report has a title with the fixture's date, the contributing line, a column header,
 * and one fixed-width row for each of the 20 cashiers. Without currencies the negative column is
 * derived from the tenders, loans and pick-ups; with them it is gross minus net. Total ITL and
 * EURO columns appear only when some cashier has them. The zero command names each cashier with
 * work, and the CSV form is read back through CsvTable.
 */
#include "reports/ReportCashiers.h"
#include "CsvRows.h"
#include "ReportFixture.h"
#include "image/CashierRecord.h"
#include "image/CashierTotals.h"
#include "reports/ReportCsv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds count fields, each width characters wide, with zero right-aligned. width must be at least
// zero's length for the padding count to make sense.
std::string Zeros(int width, const std::string& zero, int count) {
    std::string text;
    for (int n = 0; n < count; ++n)
        text += std::string(static_cast<std::size_t>(width) - zero.size(), ' ') + zero;
    return text;
}

// Names of 8 characters as the register sends them; cashiers 2 and 5 worked.
class ReportCashiersTest : public ::testing::Test, protected ReportFixture {
  protected:
    // With AmountDecimals 2 the stored 10000 prints as 100.00. Tender(1) fills the Check column
    // and Tender(2) fills Other Tenders.
    ReportCashiersTest() {
        EcrConfigImage& image = Image();
        image.Model.CashierNameLen = 8;
        image.Model.AmountDecimals = 2;
        for (int c = 1; c <= 20; ++c)
            image.CashierNames[c] = "        ";
        image.CashierNames[2] = "MARIA   ";
        image.CashierNames[5] = "LUCA    ";
        Set(2, CashierSlot::Gross, 10000);
        Set(2, CashierSlot::Cash, 7000);
        Set(2, CashierSlot::Tender(1), 1500);
        Set(2, CashierSlot::Tender(2), 500);
        Set(2, CashierSlot::Loan, 1000);
        Set(2, CashierSlot::Pickup, 500);
        Set(5, CashierSlot::Loan, 2000);
    }

    // Cashier numbers index Rows directly from 1; CashierSlot values index the amounts within a
    // row.
    void Set(int cashier, int slot, double value) {
        cashiers.Rows[cashier][static_cast<std::size_t>(slot)] = value;
    }

    CashierTotals cashiers;
};

TEST_F(ReportCashiersTest, WithoutCurrenciesTheNegativePartIsDerived) {
    const Report report = ReportCashiers(Sources(), cashiers);
    // Three heading lines, the column header at index 3, then cashiers 1 to 20 at indices 4 to 23.
    // Each row starts with a 3-wide number, a blank and the 8-character name. The first five
    // amounts are 13 wide and the tender columns are 14 wide.
    ASSERT_EQ(report.Lines.size(), 3u + 1 + 20);
    EXPECT_EQ(report.Lines[0], "      C A S H I E R S   R E P O R T   12/12/26   10:00:00");
    EXPECT_EQ(report.Lines[1], Contributing);
    EXPECT_EQ(report.Lines[3], "    Cashier   "
                               "      Gross  "
                               "   Negative  "
                               "        Net  "
                               "       Loan  "
                               "    Pick Up  "
                               "        Cash  "
                               "       Check  "
                               "Other Tenders ");
    EXPECT_EQ(report.Lines[4], "  1         " + Zeros(13, "0.00", 5) + Zeros(14, "0.00", 3));
    // Negative = 100.00 - 70.00 - 15.00 - 5.00 + 10.00 - 5.00; net = gross - negative.
    EXPECT_EQ(report.Lines[5], "  2 MARIA   "
                               "       100.00"
                               "        15.00"
                               "        85.00"
                               "        10.00"
                               "         5.00"
                               "         70.00"
                               "         15.00"
                               "          5.00");
    // Cashier 5 has only a loan, so the negative is 0 - 0 + 20.00 = 20.00 and the net is -20.00.
    EXPECT_EQ(report.Lines[8], "  5 LUCA    "
                               "         0.00"
                               "        20.00"
                               "       -20.00"
                               "        20.00"
                               "         0.00" +
                                   Zeros(14, "0.00", 3));
    EXPECT_EQ(report.Lines[23], " 20         " + Zeros(13, "0.00", 5) + Zeros(14, "0.00", 3));
}

TEST_F(ReportCashiersTest, ZeroCommandNamesEachCashierWhoWorked) {
    // Each cashier with work adds K, the number, 505= and the password. ZeroMessage appends a
    // final K, and gives nothing when no cashier worked.
    EXPECT_EQ(ReportCashiers(Sources(), cashiers).ZeroCommand, "K2=505=K5=505=");
    EXPECT_EQ(ZeroMessage(ReportCashiers(Sources(), cashiers)), "K2=505=K5=505=K");

    Image().Credentials.Password = "77=";
    EXPECT_EQ(ReportCashiers(Sources(), cashiers).ZeroCommand, "K2=505=77=K5=505=77=");

    // A loan and a pick-up that cancel out are still work to zero.
    Set(9, CashierSlot::Loan, 300);
    Set(9, CashierSlot::Pickup, -300);
    EXPECT_EQ(ReportCashiers(Sources(), cashiers).ZeroCommand, "K2=505=77=K5=505=77=K9=505=77=");

    EXPECT_EQ(ZeroMessage(ReportCashiers(Sources(), CashierTotals{})), "");
}

// Here the negative column is gross minus net, 5000 - 4500 = 500, rather than derived. The
// tender's trimmed name heads its column, and its 1234 shows as 12.34 although AmountDecimals is
// 0. Cashier 4 has no ITL or EURO figures, so its text row stops after Other Tenders.
TEST_F(ReportCashiersTest, CurrenciesAndTheItlAndEuroColumns) {
    EcrConfigImage& image = Image();
    image.Model.CurrencyCount = 2;
    image.Model.AmountDecimals = 0;
    image.Tenders[1] = {"  EURO     ", 193627, 5, 2, 1};
    cashiers = CashierTotals{};
    Set(3, CashierSlot::Gross, 5000);
    Set(3, CashierSlot::Net, 4500);
    Set(3, CashierSlot::Tender(1), 1234);
    Set(3, CashierSlot::Tender(2), 300);
    Set(3, CashierSlot::TotalItl, 968135);
    Set(3, CashierSlot::TotalEuro, 500);
    Set(4, CashierSlot::Gross, 100);
    Set(4, CashierSlot::Net, 100);

    const Report report = ReportCashiers(Sources(), cashiers);
    EXPECT_EQ(report.Lines[3], "    Cashier   "
                               "      Gross  "
                               "   Negative  "
                               "        Net  "
                               "       Loan  "
                               "    Pick Up  "
                               "        Cash  "
                               "        EURO  "
                               "Other Tenders "
                               "   Total ITL  "
                               "  Total EURO  ");
    EXPECT_EQ(report.Lines[6], "  3         "
                               "         5000"
                               "          500"
                               "         4500"
                               "            0"
                               "            0"
                               "             0"
                               "         12.34"
                               "           300"
                               "        968135"
                               "           500");
    EXPECT_EQ(report.Lines[7], "  4         "
                               "          100"
                               "            0"
                               "          100"
                               "            0"
                               "            0"
                               "             0"
                               "          0.00"
                               "             0");

    // The file keeps every row as wide as its header.
    const auto rows = CsvTable(ReportCsv(report));
    for (const auto& row : rows)
        EXPECT_EQ(row.size(), rows[0].size());
    EXPECT_EQ(rows[3][10], "968135");
    EXPECT_EQ(rows[3][8], "12.34");
    EXPECT_EQ(rows[4][10], "0");
}

TEST_F(ReportCashiersTest, NoItlOrEuroColumnsWhenNobodyHasThem) {
    // Three currencies give Cash plus three tender columns: 14 + 5 × 13 + 14 + 3 × 14 = 135
    // characters, with no Total column.
    Image().Model.CurrencyCount = 3;
    const Report report = ReportCashiers(Sources(), cashiers);
    EXPECT_EQ(report.Lines[3].size(), 14u + 5 * 13 + 14 + 3 * 14);
    EXPECT_EQ(report.Lines[3].find("Total"), std::string::npos);
}

TEST_F(ReportCashiersTest, CsvReadsBackTheDerivedFigures) {
    // 21 rows: the header and the 20 cashiers. Names lose their padding, and rows[5], cashier 5,
    // holds the net -20 in column 4.
    const auto rows = CsvTable(ReportCsv(ReportCashiers(Sources(), cashiers)));
    ASSERT_EQ(rows.size(), 21u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"Cashier", "Name", "Gross", "Negative", "Net", "Loan",
                                        "Pick Up", "Cash", "Check", "Other Tenders"}));
    EXPECT_EQ(rows[2], (std::vector<std::string>{"2", "MARIA", "100.00", "15.00", "85.00", "10.00",
                                                 "5.00", "70.00", "15.00", "5.00"}));
    EXPECT_DOUBLE_EQ(std::stod(rows[5][4]), -20.0);
}

// AddCashierRecord adds each amount into its slot of the given cashier's row. So two records for
// cashier 7 double 1000 to 2000 and 40 to 80, while cashier 6's row stays zero.
TEST(CashierTotals, RecordsOfSeveralRegistersAddUpInTheirSlots) {
    CashierRecord record;
    record.Amounts = {{CashierSlot::Gross, 1000}, {CashierSlot::Tender(2), 40}, {30, 5}};
    CashierTotals totals;
    AddCashierRecord(totals, 7, record);
    AddCashierRecord(totals, 7, record);
    AddCashierRecord(totals, 21, record);
    EXPECT_EQ(totals.Rows[7][CashierSlot::Gross], 2000);
    EXPECT_EQ(totals.Rows[7][CashierSlot::Tender(2)], 80);
    EXPECT_EQ(totals.Rows[6][CashierSlot::Gross], 0);
}

} // namespace
