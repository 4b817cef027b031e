/*
 * Runs history queries against a shop of two registers, built by ShopHistory's SetUp, and compares
 * the named columns of each answer with lines of text. Totals come from closings only and are
 * grouped by day, week, month, year or the whole span, per register or for the shop. Articles and
 * bookings come from an imported journal, while hours, tenders and closings come from the same
 * reports. The output tests pin the CSV, JSON and text forms and the minor-unit text. The last
 * test checks that an answer given a month at a time equals the whole answer and writes the same
 * output.
 */
#include "history/HistoryQuery.h"
#include "HistoryFixture.h"
#include "history/HistoryOutput.h"

namespace {

using Row = std::vector<std::optional<std::string>>;

// Three days of a shop of two registers: closings on the 11th and 12th
// (register 2 closes twice on the 12th), a report read on the 13th and never
// zeroed, and two days of bookings.
class ShopHistory : public HistoryFixture {
  protected:
    // Totals per day: the 11th is 10.00 + 20.00. On the 12th, register 2 closes twice and register
    // 1 once, making 20.00 + 10.00 + 20.00 = 50.00. The 13th's report is only read.
    void SetUp() override {
        store = OpenStore();
        ASSERT_TRUE(store);
        Close(Totals("2026-12-11 20:00", {1, 2}));
        Close(Totals("2026-12-12 13:00", {2}));
        Close(Totals("2026-12-12 20:00", {1, 2}));
        ASSERT_TRUE(std::holds_alternative<int64_t>(
            store->ArchiveReport(Totals("2026-12-13 20:00", {1, 2}))));
        // Article 700: register 1 sells 2 and voids 1 (666 - 333), and register 2 sells 1 on the
        // 13th, so the two days give 2 for 6.66. Article 1001 sells 1 for 1.50.
        folder.Write("articles.journal",
                     Booking("2026-12-12T09:00:00+01:00", "sale", 1, "700", "2", 333, 666) +
                         Booking("2026-12-12T09:05:00+01:00", "void", 1, "700", "1", 333, 333) +
                         Booking("2026-12-12T10:00:00+01:00", "sale", 2, "1001", "1", 150, 150) +
                         Booking("2026-12-13T10:00:00+01:00", "sale", 2, "700", "1", 333, 333));
        // Names come from the callback: code 700 gets the byte string the tests expect back, and
        // every other code gets "MILK".
        ASSERT_TRUE(std::holds_alternative<JournalImport>(store->ImportJournal(
            folder.File("articles.journal"),
            [](std::string_view code) { return code == "700" ? "CAF\xC8" : "MILK"; }, 2)));
    }

    void Close(const ArchivedReport& report) {
        ASSERT_TRUE(
            std::holds_alternative<std::vector<ClosingNumber>>(store->ArchiveClosing(report)));
    }

    static std::string Booking(const char* stamp, const char* kind, int ecr, const char* code,
                               const char* qty, int price, int amount) {
        return std::string(stamp) + " " + kind + " register=" + std::to_string(ecr) +
               " qty=" + qty + " price=" + std::to_string(price) +
               " amount=" + std::to_string(amount) + " record=1 code=" + code +
               " sold_qty=0 stock_qty=0 sold_amt=0\n";
    }

    HistoryTable Ask(HistoryQuery query) {
        auto answer = RunHistoryQuery(*store, query);
        if (auto* error = std::get_if<std::string>(&answer)) {
            ADD_FAILURE() << *error;
            return {};
        }
        return std::get<HistoryTable>(answer);
    }

    // The named columns of every row, joined by blanks.
    static std::vector<std::string> Columns(const HistoryTable& table,
                                            std::vector<std::string> names) {
        // Finds each named column by its name. A name the table lacks adds nothing to the line,
        // and a null shows as "-".
        std::vector<std::string> lines;
        for (const Row& row : table.Rows) {
            std::string line;
            for (const std::string& name : names)
                for (std::size_t i = 0; i < table.Columns.size(); ++i)
                    if (table.Columns[i].Name == name)
                        line += (line.empty() ? "" : " ") + row[i].value_or("-");
            lines.push_back(line);
        }
        return lines;
    }

    std::unique_ptr<HistoryStore> store;
};

using Lines = std::vector<std::string>;

TEST_F(ShopHistory, TotalsCountClosingsOnlyPerPeriodAndRegister) {
    HistoryQuery query =
        Question(HistoryKind::Totals, "2026-12-11", "2026-12-13", HistoryGrouping::Day);
    // Gross here is net plus the void amounts: 30.00 + 2 x 0.50 = 31.00, and 50.00 + 3 x 0.50 =
    // 51.50. The ecr column is null for the shop's totals.
    EXPECT_EQ(Columns(Ask(query), {"station", "ecr", "period", "net", "gross", "void_count"}),
              (Lines{"shop-1 - 2026-12-11 30.00 31.00 2", "shop-1 - 2026-12-12 50.00 51.50 3"}));
    // Register 2 alone: 20.00 on the 11th, and two closings of 20.00 on the 12th.
    query.Ecrs = {2};
    EXPECT_EQ(Columns(Ask(query), {"ecr", "period", "net"}),
              (Lines{"2 2026-12-11 20.00", "2 2026-12-12 40.00"}));
    query.Ecrs = {1, 2};
    query.By = HistoryGrouping::Month;
    // A month per register: register 1's two closings make 20.00 and a cash_count of 2 x 10.
    // Register 2's three closings make 60.00 and 3 x 20.
    EXPECT_EQ(Columns(Ask(query), {"ecr", "period", "net", "cash_count"}),
              (Lines{"1 2026-12 20.00 20", "2 2026-12 60.00 60"}));
    query.By = HistoryGrouping::Whole;
    query.Ecrs = {};
    // With Whole on one day, the period is that day alone.
    query.From = query.To = "2026-12-12";
    EXPECT_EQ(Columns(Ask(query), {"period", "net"}), (Lines{"2026-12-12 50.00"}));
    query.From = "2026-12-13";
    query.To = "2026-12-31";
    // The 13th's report was read but not zeroed, so no totals come from it.
    EXPECT_TRUE(Ask(query).Rows.empty());
}

TEST_F(ShopHistory, GroupsByWeekAndYear) {
    HistoryQuery query =
        Question(HistoryKind::Totals, "2026-01-01", "2026-12-31", HistoryGrouping::Week);
    // All the closings fall in one ISO week: 30.00 + 50.00.
    EXPECT_EQ(Columns(Ask(query), {"period", "net"}), (Lines{"2026-W50 80.00"}));
    query.By = HistoryGrouping::Year;
    query.From = "2026-12-01";
    EXPECT_EQ(Columns(Ask(query), {"period", "net"}), (Lines{"2026 80.00"}));
}

TEST_F(ShopHistory, ArticlesAreTheJournalsSalesLessItsVoids) {
    HistoryQuery query = Question(HistoryKind::Articles, "2026-12-12", "2026-12-13");
    // The whole span is named "from/to", and the void of 700 lowers both its qty and its amount.
    EXPECT_EQ(Columns(Ask(query), {"period", "code", "name", "qty", "amount"}),
              (Lines{"2026-12-12/2026-12-13 700 CAF\xC8 2.000 6.66",
                     "2026-12-12/2026-12-13 1001 MILK 1.000 1.50"}));
    query.Ecrs = {1};
    query.By = HistoryGrouping::Day;
    // Register 1 booked only on the 12th: 2 sold, less 1 voided.
    EXPECT_EQ(Columns(Ask(query), {"ecr", "period", "code", "qty", "amount"}),
              (Lines{"1 2026-12-12 700 1.000 3.33"}));
    // The best seller alone.
    query.Ecrs = {};
    query.By = HistoryGrouping::Whole;
    query.Top = 1;
    EXPECT_EQ(Columns(Ask(query), {"code", "amount"}), (Lines{"700 6.66"}));
    // And the worst, of the ones sold: from the sums, and from the bookings
    // register by register.
    query.Bottom = true;
    EXPECT_EQ(Columns(Ask(query), {"code", "amount"}), (Lines{"1001 1.50"}));
    // Each register's own worst two.
    query.Ecrs = {1, 2};
    query.Top = 2;
    // Per register: register 1 has only 700, and register 2 has two, smallest first.
    EXPECT_EQ(Columns(Ask(query), {"ecr", "code", "amount"}),
              (Lines{"1 700 3.33", "2 1001 1.50", "2 700 3.33"}));
}

// --top N is the N largest of each period (and station, and register), by
// amount: every month has its own, and a PLU's number does not rank it.
TEST_F(ShopHistory, BookingsAreTheDaysSalesByHourLessVoids) {
    // On the 12th register 1 sold 2 at 9:00 and took 1 back at 9:05;
    // register 2 sold 1 at 10:00.
    HistoryQuery query = Question(HistoryKind::Bookings, "2026-12-12", "2026-12-12");
    // Only the 12th counts: hour 9 gives 2 - 1 = 1.000 at 3.33, and hour 10 gives 1.50. The 13th's
    // booking lies outside the span. ecr is null when Ecrs is empty.
    EXPECT_EQ(Columns(Ask(query), {"ecr", "hour", "qty", "amount"}),
              (Lines{"- 9 1.000 3.33", "- 10 1.000 1.50"}));
    query.Ecrs = {1, 2};
    EXPECT_EQ(Columns(Ask(query), {"ecr", "hour", "qty", "amount"}),
              (Lines{"1 9 1.000 3.33", "2 10 1.000 1.50"}));
    EXPECT_EQ(HistoryKindFromWord("bookings"), HistoryKind::Bookings);
}

TEST_F(ShopHistory, TopIsPerPeriodByAmount) {
    HistoryQuery query =
        Question(HistoryKind::Articles, "2026-12-12", "2026-12-13", HistoryGrouping::Day);
    query.Top = 1;
    // Each day has its own top: 700 leads on the 12th (3.33 against 1.50) and stands alone on the
    // 13th.
    EXPECT_EQ(Columns(Ask(query), {"period", "code", "amount"}),
              (Lines{"2026-12-12 700 3.33", "2026-12-13 700 3.33"}));
    // The PLU that sold most, not the first by number.
    ArchivedReport plus;
    plus.Kind = ReportKind::Plu;
    plus.Time = LocalTime("2026-12-12 20:30");
    EcrFigures figures;
    figures.Ecr = 1;
    figures.AmountDecimals = 2;
    // PLU 2 has the largest amount, 900 at 2 decimals, or 9.00, ahead of PLU 1 at 1.00. PLU 3, at
    // 0.50, is cut by Top 2.
    figures.Plus = {{1, "", "A", 1, 1, 100}, {2, "", "B", 1, 3, 900}, {3, "", "C", 1, 1, 50}};
    plus.Registers.push_back(figures);
    Close(plus);
    HistoryQuery plu = Question(HistoryKind::Plu, "2026-12-12", "2026-12-12");
    plu.Top = 2;
    EXPECT_EQ(Columns(Ask(plu), {"plu", "amount"}), (Lines{"2 9.00", "1 1.00"}));
}

TEST_F(ShopHistory, HoursByWeekdayAndTenders) {
    HistoryQuery query = Question(HistoryKind::Hours, "2026-12-11", "2026-12-12");
    const Lines hours = Columns(Ask(query), {"weekday", "hour", "receipts", "amount"});
    // Friday the 11th and Saturday the 12th, each with hours 9 and 17 only
    // carrying figures; every hour is kept, so 2 x 24 rows.
    ASSERT_EQ(hours.size(), 48u);
    // Rows run weekday by weekday and hour by hour, so index 9 is Friday at 9. That hour holds two
    // reports of 3 receipts and 3.00 each, giving 6 and 6.00.
    EXPECT_EQ(hours[9], "5 9 6 6.00");
    // Friday at 17: 1 + 2 = 3 receipts, and 7.00 + 17.00 = 24.00.
    EXPECT_EQ(hours[17], "5 17 3 24.00");
    // Saturday at 17, over three reports: 2 + 1 + 2 = 5 receipts, and 17.00 + 7.00 + 17.00 =
    // 41.00.
    EXPECT_EQ(hours[24 + 17], "6 17 5 41.00");
    query.Kind = HistoryKind::Tenders;
    // Five closings each carry one Check tender of 2.50, which gives a count of 5 and an amount of
    // 12.50.
    EXPECT_EQ(Columns(Ask(query), {"tender", "label", "count", "amount"}),
              (Lines{"1 Check 5 12.50"}));
}

TEST_F(ShopHistory, ClosingsAreListedPerRegisterInOrder) {
    HistoryQuery query = Question(HistoryKind::Closings, "2026-12-11", "2026-12-13");
    const HistoryTable table = Ask(query);
    std::vector<std::string> names;
    for (const auto& column : table.Columns)
        names.push_back(column.Name);
    EXPECT_EQ(names, (Lines{"station", "ecr", "closing", "time", "kind", "total"}));
    // Rows run register by register, then by closing number. The total is the register's net,
    // 10.00 or 20.00.
    EXPECT_EQ(Columns(table, {"ecr", "closing", "kind", "total"}),
              (Lines{"1 1 totals 10.00", "1 2 totals 10.00", "2 1 totals 20.00", "2 2 totals 20.00",
                     "2 3 totals 20.00"}));
    // The time column begins with the closing's local time in ISO form.
    EXPECT_EQ(table.Rows[0][3]->substr(0, 19), "2026-12-11T20:00:00");
}

TEST(HistoryOutput, CsvAndJsonOfOneTable) {
    using Type = HistoryColumn::Type;
    HistoryTable table{{{"station", Type::Text},
                        {"ecr", Type::Integer},
                        {"period", Type::Text},
                        {"name", Type::Text},
                        {"amount", Type::Amount}},
                       {{"shop-1", std::nullopt, "2026-12", "CAF\xC3\x88, \"bio\"", "-0.50"},
                        {"shop-1", "2", "2026-12", "MILK", "12.00"}}};
    // CSV quotes a field that holds a comma or a quote and doubles the quotes inside it. A null is
    // left empty, and every line ends with CRLF.
    EXPECT_EQ(HistoryCsv(table), "station,ecr,period,name,amount\r\n"
                                 "shop-1,,2026-12,\"CAF\xC3\x88, \"\"bio\"\"\",-0.50\r\n"
                                 "shop-1,2,2026-12,MILK,12.00\r\n");
    // Numbers as JSON numbers (an amount's trailing zeros are not kept), no
    // value as null, one row a line.
    EXPECT_EQ(HistoryJson(table),
              "[\n {\"station\":\"shop-1\",\"ecr\":null,\"period\":\"2026-12\",\"name\":"
              "\"CAF\xC3\x88, \\\"bio\\\"\",\"amount\":-0.5},\n"
              " {\"station\":\"shop-1\",\"ecr\":2,\"period\":\"2026-12\",\"name\":\"MILK\","
              "\"amount\":12.0}\n]\n");
    // A table with no rows gives an empty JSON array.
    EXPECT_EQ(HistoryJson(HistoryTable{table.Columns, {}}), "[]\n");
    // Columns as wide as their widest character count, numbers to the right.
    EXPECT_EQ(HistoryText(table), "station  ecr  period   name         amount\n"
                                  "shop-1        2026-12  CAF\xC3\x88, \"bio\"   -0.50\n"
                                  "shop-1     2  2026-12  MILK          12.00\n");
}

TEST(HistoryOutput, MinorUnits) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"1250", 2, "12.50"}, {"-5", 2, "-0.05"},       {"7", 0, "7"},      {"0", 3, "0.000"},
        {"-0", 2, "0.00"},    {"123456", 3, "123.456"}, {"-100", 0, "-100"}};
    for (const auto& [integer, decimals, text] : cases)
        EXPECT_EQ(MinorUnitsText(integer, decimals), text) << integer << " " << decimals;
}

} // namespace

namespace {

// A span of three months asked in parts: the rows are those of the whole
// answer, in its order, a month at a time, and written part after part they
// print as the whole answer does.
TEST_F(HistoryFixture, AnAnswerInPartsIsTheWholeAnswerAMonthAtATime) {
    // Closes on four days, from the end of November to early January, each with three PLUs per
    // register and three journal bookings. The span asked about covers three months.
    auto store = OpenStore();
    ASSERT_TRUE(store);
    std::string journal;
    const char* days[] = {"2026-11-30", "2026-12-01", "2026-12-31", "2027-01-02"};
    int n = 0;
    for (const char* day : days) {
        ArchivedReport report = Totals(std::string(day) + " 20:00", {1, 2});
        for (EcrFigures& figures : report.Registers)
            for (int plu = 1; plu <= 3; ++plu)
                figures.Plus.push_back({plu, std::to_string(plu), "P", 1, 1.0 * plu, 100.0 * plu});
        ASSERT_TRUE(
            std::holds_alternative<std::vector<ClosingNumber>>(store->ArchiveClosing(report)));
        // n counts every booking, so 100 x code + n makes each amount differ, and a top of one has
        // no tie.
        for (int code = 1; code <= 3; ++code, ++n)
            journal += std::string(day) + "T10:00:0" + std::to_string(code) +
                       "+01:00 sale register=1 qty=1 price=" + std::to_string(100 * code + n) +
                       " amount=" + std::to_string(100 * code + n) +
                       " record=1 code=" + std::to_string(code) +
                       " sold_qty=0 stock_qty=0 sold_amt=0\n";
    }
    folder.Write("articles.journal", journal);
    ASSERT_TRUE(std::holds_alternative<JournalImport>(
        store->ImportJournal(folder.File("articles.journal"), nullptr, 2)));
    // Three kinds times two groupings times a top of 0 or 1 gives twelve cases.
    for (const HistoryKind kind : {HistoryKind::Articles, HistoryKind::Plu, HistoryKind::Totals})
        for (const HistoryGrouping by : {HistoryGrouping::Day, HistoryGrouping::Month})
            for (const int top : {0, 1}) {
                SCOPED_TRACE(std::string(HistoryKindWord(kind)) + " top " + std::to_string(top) +
                             (by == HistoryGrouping::Day ? " by day" : " by month"));
                HistoryQuery query = Question(kind, "2026-11-15", "2027-01-31", by);
                query.Top = top;
                auto whole = RunHistoryQuery(*store, query);
                ASSERT_TRUE(std::holds_alternative<HistoryTable>(whole));
                HistoryTable joined;
                std::string csv, json;
                HistoryWriter csvWriter(HistoryFormat::Csv,
                                        [&](const std::string& t) { csv += t; });
                HistoryWriter jsonWriter(HistoryFormat::Json,
                                         [&](const std::string& t) { json += t; });
                int parts = 0;
                EXPECT_FALSE(RunHistoryQueryInParts(*store, query, [&](const HistoryTable& part) {
                    ++parts;
                    // The columns are taken from each part, since every part carries the same
                    // columns.
                    joined.Columns = part.Columns;
                    joined.Rows.insert(joined.Rows.end(), part.Rows.begin(), part.Rows.end());
                    csvWriter.Write(part);
                    jsonWriter.Write(part);
                }));
                // Both writers are ended after the last part, before their text is compared with
                // the whole answer's.
                csvWriter.End();
                jsonWriter.End();
                // There is one part per month, even when grouping by day.
                EXPECT_EQ(parts, 3);
                const HistoryTable& expected = std::get<HistoryTable>(whole);
                EXPECT_FALSE(expected.Rows.empty());
                EXPECT_EQ(joined.Rows, expected.Rows);
                EXPECT_EQ(csv, HistoryCsv(expected));
                EXPECT_EQ(json, HistoryJson(expected));
            }
}

} // namespace
