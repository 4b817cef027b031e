/*
 * Checks the departments report built from the fixture's image. It has one row per department up
 * to DeptCount, with number, name cut to 12 characters, VAT code, price, sold amount and sold
 * count. A TOTAL of sold amounts follows, and the zero command is K502= plus the password. The CSV
 * form keeps full names and scales amounts by AmountDecimals.
 */
#include "reports/ReportDepartments.h"
#include "CsvRows.h"
#include "ReportFixture.h"
#include "reports/ReportCsv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Three departments in use, amounts without decimals; department 4 sold
// but lies beyond the model's departments.
class ReportDepartmentsTest : public ::testing::Test, protected ReportFixture {
  protected:
    ReportDepartmentsTest() {
        EcrConfigImage& image = Image();
        image.Model.DeptCount = 3;
        image.Model.AmountDecimals = 0;
        image.Credentials.Password = "55=";
        // Values in order: name, price, VAT code, two fields these tests leave at 0, sold amount
        // and sold count.
        image.Departments[1] = {"ALIMENTARI", 0, 1, 0, 0, 15000, 12};
        image.Departments[2] = {"BEVANDE ANALCOLICHE", 2500, 0, 0, 0, 0, 0};
        image.Departments[3] = {"REPARTO 3", 100, 8, 0, 0, -300, 1};
        // Department 4 lies past DeptCount 3, so neither its row nor its 999 appears in the
        // report.
        image.Departments[4] = {"BEYOND", 100, 0, 0, 0, 999, 9};
    }
};

// The total is 15000 + 0 - 300 = 14700. The 19-character second name is cut to "BEVANDE ANAL".
TEST_F(ReportDepartmentsTest, ListsEveryDepartmentInUse) {
    const Report report = ReportDepartments(Sources());
    const std::vector<std::string> expected = {
        "      D E P A R T M E N T S   R E P O R T   12/12/26   10:00:00",
        Contributing,
        " ",
        "Dept  "
        "  Name   "
        "VAT N."
        "     Price "
        " Sold Amount "
        "  Sold Qty ",
        "  1 ALIMENTARI    1"
        "            0"
        "        15000"
        "         12",
        "  2 BEVANDE ANAL  0"
        "         2500"
        "            0"
        "          0",
        "  3 REPARTO 3     8"
        "          100"
        "         -300"
        "          1",
        " ",
        "    TOTAL" + std::string(23, ' ') + "        14700",
    };
    EXPECT_EQ(report.Lines, expected);
    EXPECT_EQ(report.ZeroCommand, "K502=55=");
}

TEST_F(ReportDepartmentsTest, CsvReadsBackTheImagesFigures) {
    // AmountDecimals 2 makes price and sold amount divide by 100 in the file. The table has the
    // header and three rows, with no total row.
    Image().Model.AmountDecimals = 2;
    const auto rows = CsvTable(ReportCsv(ReportDepartments(Sources())));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"Dept", "Name", "VAT N.", "Price", "Sold Amount",
                                                 "Sold Qty"}));
    for (int number = 1; number <= 3; ++number) {
        const auto& row = rows[static_cast<std::size_t>(number)];
        const Department& department = Image().Departments[number];
        ASSERT_EQ(row.size(), 6u);
        EXPECT_EQ(std::stoi(row[0]), number);
        EXPECT_EQ(row[1], department.Descr);
        EXPECT_EQ(std::stoi(row[2]), department.VatCode);
        EXPECT_DOUBLE_EQ(std::stod(row[3]), department.Price / 100.0);
        EXPECT_DOUBLE_EQ(std::stod(row[4]), department.SoldAmount / 100.0);
        EXPECT_EQ(std::stoul(row[5]), department.SoldCount);
    }
}

} // namespace
