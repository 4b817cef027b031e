#include "TransferFixture.h"

#include "transfer/PlanText.h"

namespace {

std::vector<Article> Shop() {
    return {{.code = "1001", .name = "MILK", .price = "150", .major = "2"},
            {.code = "2002", .name = "BREAD", .price = "230", .link = "1001"},
            {.code = "3003", .name = "GONE", .deleted = true}};
}

TEST_F(TransferFixture, RowsAreNewChangedUnchangedOrRefused) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    // Columns by name in any order and case; the unknown one is left out.
    const ChangePlan plan = Preview(*table, "price,Colour,bar_code,NAME\n"
                                            "150,red,1001,MILK\n"
                                            "260,,002002,BREAD\n"
                                            "99,,abc4004,JAM\n"
                                            "5,,0000,NOCODE\n");
    EXPECT_EQ(plan.IgnoredColumns, std::vector<std::string>{"Colour"});
    EXPECT_EQ(plan.Count(PlanStatus::Unchanged), 1u);
    EXPECT_EQ(plan.Count(PlanStatus::Changed), 1u);
    EXPECT_EQ(plan.Count(PlanStatus::New), 1u);
    EXPECT_EQ(plan.Count(PlanStatus::Refused), 1u);
    const PlanRow* bread = RowOf(plan, "2002");
    ASSERT_TRUE(bread);
    EXPECT_EQ(bread->Status, PlanStatus::Changed);
    ASSERT_EQ(bread->Changes.size(), 1u);
    EXPECT_EQ(bread->Changes[0].Field, "PRICE");
    EXPECT_EQ(bread->Changes[0].Old, "230");
    EXPECT_EQ(bread->Changes[0].New, "260");
    // The code as "By Code" searches it; the rest of a new row is an empty article's.
    const PlanRow* jam = RowOf(plan, "4004");
    ASSERT_TRUE(jam);
    EXPECT_EQ(jam->Status, PlanStatus::New);
    EXPECT_EQ(jam->After.substr(1, 14), "4004          ");
    EXPECT_EQ(plan.Rows[3].Line, 5);
    EXPECT_NE(Reasons(plan.Rows[3]).find("no digit 1 to 9"), std::string::npos);

    const std::string report = PlanReport(plan);
    EXPECT_NE(report.find("New: 1  Changed: 1  Unchanged: 1  Refused: 1"), std::string::npos);
    EXPECT_NE(report.find("changed line 3, code 2002: PRICE 230 -> 260"), std::string::npos)
        << report;
}

TEST_F(TransferFixture, EachRefusalSaysWhy) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    struct Case {
        std::string row; // after "BAR_CODE,NAME,PRICE,MAJOR_PLU,LINK\n"
        std::string code;
        std::string why;
    } cases[] = {
        {"5001,A,123456789,F,0", "5001", "does not fit the field (N8)"},
        {"5002,A,12.5,F,0", "5002", "more decimals"},
        {"5003,A,1x,F,0", "5003", "is not a number"},
        {"5004,A,1,maybe,0", "5004", "is not T or F"},
        {"5005,AN OVERLONG NAME OF ARTICLE,1,F,0", "5005", "longer than the field's 20"},
        {"5006,A,1,F,7777", "5006", "LINK 7777 is a code in neither"},
        {"12a3,A,1,F,0", "12a3", "not a digit"},
        {"123456789012345,A,1,F,0", "123456789012345", "longer than the field's 14"},
        {"5007,\xD0\x96UK,1,F,0", "5007", "code page (windows-1252) cannot"},
        {"5008,A,1", "5008", "3 fields where the header has 5"},
    };
    for (const Case& c : cases) {
        const ChangePlan plan =
            Preview(*table, "BAR_CODE,NAME,PRICE,MAJOR_PLU,LINK\n" + c.row + "\n");
        ASSERT_EQ(plan.Rows.size(), 1u) << c.row;
        EXPECT_EQ(plan.Rows[0].Status, PlanStatus::Refused) << c.row;
        EXPECT_EQ(plan.Rows[0].Code, c.code) << c.row;
        EXPECT_NE(Reasons(plan.Rows[0]).find(c.why), std::string::npos)
            << c.row << ": " << Reasons(plan.Rows[0]);
    }
}

TEST_F(TransferFixture, DuplicatesAndLinksAreCheckedAcrossTheFile) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    const ChangePlan plan = Preview(*table, "BAR_CODE,LINK\n"
                                            "6001,6002\n" // links a row of the file
                                            "6002,0\n"
                                            "6003,6004\n" // links a refused row
                                            "6004,0\n"
                                            "06004,0\n"     // the same code as the line before
                                            "6005,1001\n"); // links a row of the table
    EXPECT_EQ(RowOf(plan, "6001")->Status, PlanStatus::New);
    EXPECT_EQ(plan.Rows[2].Status, PlanStatus::Refused);
    EXPECT_NE(Reasons(plan.Rows[2]).find("LINK 6004"), std::string::npos);
    EXPECT_NE(Reasons(plan.Rows[3]).find("in the file again on line 6"), std::string::npos);
    EXPECT_NE(Reasons(plan.Rows[4]).find("in the file again on line 5"), std::string::npos);
    EXPECT_EQ(plan.Rows[5].Status, PlanStatus::New);
    // A LINK the import does not change is left alone, even when it leads nowhere.
    EXPECT_EQ(Preview(*table, "BAR_CODE,NAME\n2002,BREAD\n").Rows[0].Status, PlanStatus::Unchanged);
}

TEST_F(TransferFixture, SemicolonFilesWithDecimalCommas) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    const ChangePlan plan = Preview(*table, "BAR_CODE;STOCK_QTY;MIN_STOCK\n1001;12,5;1,25\n");
    EXPECT_EQ(plan.Separator, ';');
    EXPECT_EQ(plan.DecimalMark, ',');
    ASSERT_EQ(plan.Rows[0].Status, PlanStatus::Changed) << Reasons(plan.Rows[0]);
    EXPECT_EQ(plan.Rows[0].Changes[0].New, "12.500");
    EXPECT_EQ(plan.Rows[0].Changes[1].New, "1.25");
}

TEST_F(TransferFixture, AFileThatIsNoArticleListIsRefusedWhole) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    struct Case {
        std::string csv;
        ImportOptions options;
        std::string why;
    } cases[] = {
        {"CODE,NAME\n1,A\n", {}, "no BAR_CODE column"},
        {"BAR_CODE,NAME,name\n1,A,B\n", {}, "twice"},
        {"BAR_CODE,NAME\n1,A\n", {"NAME"}, "keyed by BAR_CODE only"},
    };
    for (const Case& c : cases) {
        auto plan = TryPreview(*table, c.csv, c.options);
        ASSERT_TRUE(std::holds_alternative<FileError>(plan)) << c.csv;
        EXPECT_NE(std::get<FileError>(plan).Message.find(c.why), std::string::npos)
            << std::get<FileError>(plan).Describe();
        EXPECT_EQ(std::get<FileError>(plan).File, "in.csv");
    }
}

TEST_F(TransferFixture, AFileInTheTablesCodePageIsTakenAsItIs) {
    TableShape shape;
    shape.codePage = 0x02; // IBM850
    WriteTable({{.code = "1001", .name = "CAFE"}}, shape);
    auto table = Open();
    ASSERT_TRUE(table);
    // "CAFÉ" and "THÉ" as IBM850 bytes: not UTF-8, so the table's own.
    const ChangePlan plan = Preview(*table, "BAR_CODE,NAME\n1001,CAF\x90\n2002,TH\x90\n");
    EXPECT_EQ(plan.Encoding, "IBM850");
    ASSERT_EQ(plan.Rows.size(), 2u);
    EXPECT_EQ(plan.Rows[0].Status, PlanStatus::Changed);
    EXPECT_EQ(plan.Rows[0].Changes[0].New, "CAF\xC3\x89");
    EXPECT_EQ(plan.Rows[1].After.substr(15, 4), "TH\x90 ");
    // The same text in UTF-8 goes into the table as the same bytes.
    const ChangePlan utf8 = Preview(*table, "BAR_CODE,NAME\n2002,TH\xC3\x89\n");
    EXPECT_EQ(utf8.Encoding, "UTF-8");
    EXPECT_EQ(utf8.Rows[0].After, plan.Rows[1].After);
}

TEST_F(TransferFixture, ExportedAndImportedBackChangesNothing) {
    TableShape shape;
    shape.codePage = 0x02; // IBM850
    WriteTable({{.code = "1001", .name = "CAF\x90 \"NOIR\", 1kg", .price = "-150", .majorPlu = "T"},
                {.code = "2002", .name = "", .price = "", .soldQty = "", .link = ""},
                {.code = "3003", .name = "X", .soldQty = "1.5", .stockQty = "-2.25"},
                {.code = "4004", .deleted = true}},
               shape);
    auto table = Open();
    ASSERT_TRUE(table);
    const std::string csv = ArticlesCsv(*table, VisibleRecords(*table));
    EXPECT_NE(csv.find("\"CAF\xC3\x89 \"\"NOIR\"\", 1kg\""), std::string::npos) << csv;
    EXPECT_EQ(csv.find("4004"), std::string::npos);
    const ChangePlan plan = Preview(*table, csv);
    ASSERT_EQ(plan.Rows.size(), 3u);
    for (const PlanRow& row : plan.Rows)
        EXPECT_EQ(row.Status, PlanStatus::Unchanged) << row.Code << ": " << Reasons(row);
}

} // namespace
