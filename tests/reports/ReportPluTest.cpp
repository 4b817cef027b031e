/*
 * Checks the PLU report built from the fixture's image: the text lines with their heading, one
 * line per PLU and the total; the zero command made from the password and the PLU count; the
 * department column's title, which depends on the model; and the CSV export, compared against the
 * image's own figures. Each test starts from the image that the constructor fills, and may change
 * the model, the password or the PLU count before it calls ReportPlu.
 */
#include "reports/ReportPlu.h"
#include "CsvRows.h"
#include "ReportFixture.h"
#include "reports/ReportCsv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Five PLUs in use: two sold, one given away, one refunded, one with
// nothing sold; PLU 6 sold but lies beyond the model's PLUs.
class ReportPluTest : public ::testing::Test, protected ReportFixture {
  protected:
    ReportPluTest() {
        EcrConfigImage& image = Image();
        image.Model.ModelCode = "08";
        image.Model.PluCount = 5;
        // With 2 amount decimals, a price of 120 reads 1.20 and a sold amount of 275 reads 2.75,
        // while stock is shown in thousandths, so 47000 reads 47.000.
        image.Model.AmountDecimals = 2;
        image.Credentials.Password = "1234=";
        Set(1, {"CAFF\xC8", 120, 0, 0, 0, "8001234567890", 47000, 3, 360});
        Set(2, {"UNSOLD", 500, 1, 0, 0, "", 5000, 0, 0});
        Set(3, {"PANE FRESCO X", 0, 11, 0, 1, "", -2500, 1.5, 275});
        Set(4, {"RESO", 150, 2, 0, 0, "00042", 0, -1, -150});
        Set(5, {"OMAGGIO", 100, 0, 0, 0, "", 0, 2, 0});
        Set(6, {"BEYOND", 100, 0, 0, 0, "", 0, 1, 100});
    }

    // Overwrites the PLU at that number in the fixture's image, so a test can add PLUs at numbers
    // above PluCount.
    void Set(int number, Plu plu) { Image().Plus[number] = plu; }
};

// Only the department column's title changes with the model; the other seven titles stay fixed.
std::string Heading(const std::string& deptColumn) {
    return " PLU "
           "    Name     "
           "  EAN Code   " +
           deptColumn +
           "    Price "
           "   Sold Qty "
           "  Sold Amount"
           "   Inventory";
}

TEST_F(ReportPluTest, ListsTheSoldPlusLineByLine) {
    const Report report = ReportPlu(Sources());
    const std::vector<std::string> expected = {
        "      P L U   R E P O R T   12/12/26   10:00:00",
        Contributing,
        " ",
        Heading("Major "),
        "   1  CAFF\xC8       8001234567890   1"
        "        1.20 "
        "      3.000 "
        "        3.60 "
        "     47.000 ",
        "   3  PANE FRESCO "
        "             "
        "   12"
        "     ----    "
        "      1.500 "
        "        2.75 "
        "     -2.500 ",
        "   4  RESO        00042           3"
        "        1.50 "
        "     -1.000 "
        "       -1.50 "
        "      0.000 ",
        "   5  OMAGGIO     "
        "             "
        "   1"
        "        1.00 "
        "      2.000 "
        "        0.00 "
        "      0.000 ",
        " ",
        "   TOTAL" + std::string(51, ' ') + "         4.85",
    };
    // PLU 2, which sold no quantity, and PLU 6, which lies above PluCount 5, get no line. The
    // total 4.85 is 3.60 + 2.75 - 1.50 + 0.00, summed from the four listed lines. PLU 3 is open
    // price, so it shows dashes in place of a price.
    EXPECT_EQ(report.Lines, expected);
    // The password is copied as given, and is followed by "1=" and the PluCount, 5.
    EXPECT_EQ(report.ZeroCommand, "K508=1234=1=5=K");
    EXPECT_EQ(report.Title, "P L U   R E P O R T");
    EXPECT_TRUE(report.Registers[1] && report.Registers[3] && !report.Registers[2]);
    // The registers come from the fixture. The PLU report carries no hourly data.
    EXPECT_FALSE(report.Hourly);
}

TEST_F(ReportPluTest, ModelFifteenHeadsTheColumnVatNumber) {
    Image().Model.ModelCode = "15";
    EXPECT_EQ(ReportPlu(Sources()).Lines[3], Heading("VAT N."));
}

TEST_F(ReportPluTest, ZeroCommandKeepsItsPasswordPartShort) {
    // Built in place: GCC 12 at -O1 takes a temporary's concatenation for an
    // overflow inside libstdc++ (-Warray-bounds, a false alarm).
    Image().Credentials.Password.assign(40, '9').push_back('=');
    Image().Model.PluCount = 3500;
    // The 41-character password is cut to its first 30 characters, which drops its '='.
    EXPECT_EQ(ReportPlu(Sources()).ZeroCommand, "K508=" + std::string(30, '9') + "1=3500=K");
    Image().Credentials.Password.clear();
    // An empty password leaves out the password part and its '=' as well.
    EXPECT_EQ(ReportPlu(Sources()).ZeroCommand, "K508=1=3500=K");
}

TEST_F(ReportPluTest, CsvReadsBackTheImagesFigures) {
    const auto rows = CsvTable(ReportCsv(ReportPlu(Sources())));
    // A header row and then PLUs 1, 3, 4 and 5, in that order, which is why rows[3] is PLU 4.
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"PLU", "Name", "EAN Code", "Major", "Price",
                                                 "Sold Qty", "Sold Amount", "Inventory"}));
    for (std::size_t n = 1; n < rows.size(); ++n) {
        const auto& row = rows[n];
        ASSERT_EQ(row.size(), 8u);
        const Plu& plu = Image().Plus[std::stoi(row[0])];
        EXPECT_EQ(row[2], plu.BarCode);
        // The CSV numbers departments from 1, as the text report does.
        EXPECT_EQ(std::stoi(row[3]), plu.MajorDept + 1);
        // An open-price PLU leaves its Price cell empty.
        if (plu.OpenPrice)
            EXPECT_EQ(row[4], "");
        else
            EXPECT_DOUBLE_EQ(std::stod(row[4]), plu.Price / 100.0);
        EXPECT_DOUBLE_EQ(std::stod(row[5]), plu.SoldQty);
        EXPECT_DOUBLE_EQ(std::stod(row[6]), plu.SoldAmount / 100.0);
        EXPECT_DOUBLE_EQ(std::stod(row[7]), plu.Stock / 1000.0);
    }
    EXPECT_EQ(rows[1][1], "CAFF\xC3\x88");  // UTF-8
    EXPECT_EQ(rows[2][1], "PANE FRESCO X"); // the whole name, not the column's 11
    EXPECT_EQ(rows[3][0], "4");
}

} // namespace
