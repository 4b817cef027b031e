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
        // Q with an acute accent has no character of its own to compose to.
        {"5009,Q\xCC\x81,1,F,0", "5009", "U+0301, an accent written apart from its letter"},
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
    auto read = TryPreview(*table, "BAR_CODE;STOCK_QTY;MIN_STOCK\n1001;12,5;1,25\n", Figures());
    ASSERT_TRUE(std::holds_alternative<ChangePlan>(read));
    const ChangePlan plan = std::get<ChangePlan>(std::move(read));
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
    // And written decomposed (E, then a combining acute), as some systems do.
    const ChangePlan decomposed = Preview(*table, "BAR_CODE,NAME\n2002,THE\xCC\x81\n");
    ASSERT_EQ(decomposed.Rows[0].Status, PlanStatus::New) << Reasons(decomposed.Rows[0]);
    EXPECT_EQ(decomposed.Rows[0].After, plan.Rows[1].After);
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

// Export at nine, a sale, a price changed in the file, the import: the sale
// must stay. The file's figures are older than the table's.
TEST_F(TransferFixture, AnOlderFileNeverTakesASaleBack) {
    WriteTable({{.code = "1001",
                 .name = "MILK",
                 .price = "120",
                 .major = "2",
                 .soldQty = "1.000",
                 .stockQty = "-1.000",
                 .soldAmt = "120"}});
    auto table = Open();
    ASSERT_TRUE(table);
    std::string csv = ArticlesCsv(*table, VisibleRecords(*table));
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, 1.0, 1)));
    const std::size_t price = csv.find("1001,MILK,120,");
    ASSERT_NE(price, std::string::npos) << csv;
    csv.replace(price, 14, "1001,MILK,125,");

    const ChangePlan plan = Preview(*table, csv);
    ASSERT_EQ(plan.Rows.size(), 1u);
    ASSERT_EQ(plan.Rows[0].Changes.size(), 1u) << PlanReport(plan);
    EXPECT_EQ(plan.Rows[0].Changes[0].Field, "PRICE");
    EXPECT_EQ(plan.IgnoredFigures, (std::vector<std::string>{"SOLD_QTY", "STOCK_QTY", "SOLD_AMT"}));
    EXPECT_NE(PlanReport(plan).find("Sale figures left out, the table's are kept: SOLD_QTY "
                                    "STOCK_QTY SOLD_AMT"),
              std::string::npos)
        << PlanReport(plan);
    ASSERT_TRUE(std::holds_alternative<BatchOutcome>(table->ApplyBatch(plan.Batch())));
    EXPECT_EQ(table->Text(0, PriceField), "125");
    EXPECT_EQ(table->Figures(0), (RowFigures{"2.000", "-2.000", "240"}));

    // Asked for, the figures are taken, and shown as the change they are.
    auto asked = TryPreview(*table, csv, Figures());
    ASSERT_TRUE(std::holds_alternative<ChangePlan>(asked));
    const PlanRow& row = std::get<ChangePlan>(asked).Rows[0];
    ASSERT_EQ(row.Changes.size(), 3u);
    EXPECT_EQ(row.Changes[0].Field, "SOLD_QTY");
    EXPECT_EQ(row.Changes[0].New, "1.000");
}

// A code is found as a register's sale finds it, as written; a spreadsheet
// that dropped the leading zeros still finds the one row it can mean. A new
// row keeps the code as written: a register scanning it must find it.
TEST_F(TransferFixture, CodesAreFoundAsASaleFindsThem) {
    WriteTable({{.code = "0012345678905", .name = "WATER"},
                {.code = "2002", .name = "BREAD"},
                {.code = "00777", .name = "TWIN A"},
                {.code = "0777", .name = "TWIN B"}});
    auto table = Open();
    ASSERT_TRUE(table);
    struct Case {
        std::string written;
        PlanStatus status;
        std::string code; // as the plan shows it
        std::string why;  // of a refusal
    } cases[] = {
        {"0012345678905", PlanStatus::Changed, "0012345678905", ""},
        {"12345678905", PlanStatus::Changed, "0012345678905", ""},
        {"002002", PlanStatus::Changed, "2002", ""},
        {"00777", PlanStatus::Changed, "00777", ""},
        {"777", PlanStatus::Refused, "777", "may be any of the table's 00777, 0777"},
        {"0099", PlanStatus::New, "0099", ""},
        {"abc0042", PlanStatus::New, "0042", ""},
        {"4006381333932", PlanStatus::New, "4006381333932", ""},
    };
    for (const Case& c : cases) {
        const ChangePlan plan = Preview(*table, "BAR_CODE,NAME\n" + c.written + ",NEW NAME\n");
        ASSERT_EQ(plan.Rows.size(), 1u);
        const PlanRow& row = plan.Rows[0];
        EXPECT_EQ(row.Status, c.status) << c.written << ": " << Reasons(row);
        EXPECT_EQ(row.Code, c.code) << c.written;
        EXPECT_NE(Reasons(row).find(c.why), std::string::npos) << c.written << ": " << Reasons(row);
        if (c.status == PlanStatus::New) {
            EXPECT_EQ(TrimField(table->File().FieldIn(row.After, BarCodeField)), c.code);
        }
    }
    // A mistyped EAN is taken, and pointed out: its label would have no bars.
    const ChangePlan typo = Preview(*table, "BAR_CODE,NAME\n4006381333932,X\n4006381333931,Y\n");
    EXPECT_NE(PlanReport(typo).find("(note: the code 4006381333932 is not an EAN (wrong check "
                                    "digit)"),
              std::string::npos)
        << PlanReport(typo);
    EXPECT_TRUE(typo.Rows[1].Notes.empty());
}

// Whatever a table holds (codes with leading zeros, figures, negative and
// blank numbers, texts a spreadsheet would run as formulas), exported and
// imported back it changes nothing, with or without its figures.
TEST_F(TransferFixture, AnyTableExportedAndImportedBackChangesNothing) {
    WriteTable(
        {{.code = "0012345678905", .name = "=1+1", .soldQty = "2.500", .soldAmt = "250"},
         {.code = "012", .name = "+cmd|' /C calc'!A0", .price = "-1", .link = "0012345678905"},
         {.code = "12", .name = "@SUM(A1:A9)", .stockQty = "-3.000"},
         {.code = "0042", .name = "'=QUOTED", .price = ""},
         {.code = "43", .name = "-5 OFF", .major = ""},
         {.code = "44", .name = "'PLAIN", .minStock = "1.25"},
         {.code = "45", .name = "-12"},
         {.code = "46", .deleted = true}});
    auto table = Open();
    ASSERT_TRUE(table);
    const std::string csv = ArticlesCsv(*table, VisibleRecords(*table));
    // No cell a spreadsheet would run.
    for (const std::string formula : {",=1+1", ",+cmd", ",@SUM", ",-5 OFF"})
        EXPECT_EQ(csv.find(formula), std::string::npos) << formula << " in " << csv;
    for (const bool figures : {false, true}) {
        auto read = TryPreview(*table, csv, Figures(figures));
        ASSERT_TRUE(std::holds_alternative<ChangePlan>(read))
            << std::get<FileError>(read).Describe();
        const ChangePlan& plan = std::get<ChangePlan>(read);
        ASSERT_EQ(plan.Rows.size(), 7u);
        for (const PlanRow& row : plan.Rows)
            EXPECT_EQ(row.Status, PlanStatus::Unchanged)
                << row.Code << ": " << Reasons(row) << PlanReport(plan);
    }
}

// An empty number keeps the row's value; a money column in currency units
// is refused whole rather than taken half a hundred times too low.
TEST_F(TransferFixture, PricesAreWholeUnitsOrTheColumnIsRefused) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    const ChangePlan blank = Preview(*table, "BAR_CODE,NAME,PRICE\n1001,MILK,\n5005,NEW,\n");
    EXPECT_EQ(blank.Rows[0].Status, PlanStatus::Unchanged) << PlanReport(blank);
    ASSERT_EQ(blank.Rows[1].Status, PlanStatus::New);
    EXPECT_EQ(TrimField(table->File().FieldIn(blank.Rows[1].After, PriceField)), "0");

    const ChangePlan units = Preview(*table, "BAR_CODE,PRICE\n1001,12.00\n2002,12.50\n5005,300\n");
    EXPECT_EQ(units.Count(PlanStatus::Refused), 3u) << PlanReport(units);
    EXPECT_NE(Reasons(units.Rows[0]).find("\"12.00\" has more decimals"), std::string::npos)
        << Reasons(units.Rows[0]);
    EXPECT_NE(Reasons(units.Rows[2]).find("the column has decimals (line 2)"), std::string::npos)
        << Reasons(units.Rows[2]);
}

// Hostile cells: a repeated code costs its length, not its square; a chain
// of links ending nowhere is refused link by link, each naming the line it
// leads to; a control character is refused and never echoed raw.
TEST_F(TransferFixture, HostileFilesAreRefusedInFewWords) {
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    std::string repeated = "BAR_CODE,NAME\n";
    for (int n = 0; n < 10; ++n)
        repeated += "7007,X\n";
    const ChangePlan same = Preview(*table, repeated);
    EXPECT_EQ(same.Count(PlanStatus::Refused), 10u);
    EXPECT_NE(Reasons(same.Rows[0]).find("again on line 3, 4, 5 and 6 more"), std::string::npos)
        << Reasons(same.Rows[0]);

    const ChangePlan chain = Preview(*table, "BAR_CODE,LINK\n"
                                             "8001,8002\n"
                                             "8002,8003\n"
                                             "8003,9999\n");
    EXPECT_EQ(chain.Count(PlanStatus::Refused), 3u);
    EXPECT_NE(Reasons(chain.Rows[2]).find("LINK 9999 is a code in neither"), std::string::npos);
    EXPECT_NE(Reasons(chain.Rows[0]).find("LINK 8002 is the code of line 3, which is refused"),
              std::string::npos)
        << Reasons(chain.Rows[0]);

    struct Case {
        std::string name;
        std::string control;
    } cases[] = {{"\x1B[2J", "ESC"},
                 {"BELL\x07", "BEL"},
                 {"\"A\rB\"", "CR"},
                 {"\"A\nB\"", "LF"},
                 {"C1\xC2\x9B", "0x9B"}};
    for (const Case& c : cases) {
        const ChangePlan plan = Preview(*table, "BAR_CODE,NAME\n1001," + c.name + "\n");
        ASSERT_EQ(plan.Rows.size(), 1u) << c.control;
        EXPECT_EQ(plan.Rows[0].Status, PlanStatus::Refused) << c.control;
        EXPECT_NE(Reasons(plan.Rows[0]).find("control character (" + c.control + ")"),
                  std::string::npos)
            << Reasons(plan.Rows[0]);
        const std::string report = PlanReport(plan);
        for (const char raw : {'\x1B', '\x07', '\r'})
            EXPECT_EQ(report.find(raw), std::string::npos) << c.control;
        EXPECT_EQ(report.find("\xC2\x9B"), std::string::npos);
    }
    EXPECT_EQ(EchoText(std::string(100, 'A')).size(), 43u);
}

} // namespace
