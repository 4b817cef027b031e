// Each row beside the same figures of the period before.
#include "history/HistoryCompare.h"
#include "HistoryFixture.h"
#include "history/HistoryOutput.h"

namespace {

using Lines = std::vector<std::string>;

// A query span and grouping, together with the span that SpanBefore must return for them.
struct SpanCase {
    HistoryGrouping by;
    const char* from;
    const char* to;
    const char* fromBefore;
    const char* toBefore;
};

// With Whole, three days move back three days. With Month, a cut on the 13th stays on the 13th, a
// cut on the 31st falls to the earlier month's last day (the 28th for February), and a span that
// starts on a month's last day starts on the earlier month's last day. With Year, the 29th of
// February maps to the 28th.
TEST(SpanBefore, MovesTheSpanBackByItsLengthOrByOnePeriod) {
    const SpanCase cases[] = {
        // Without --by: as long again, ending the day before.
        {HistoryGrouping::Whole, "2026-12-11", "2026-12-13", "2026-12-08", "2026-12-10"},
        {HistoryGrouping::Whole, "2026-12-13", "2026-12-13", "2026-12-12", "2026-12-12"},
        {HistoryGrouping::Whole, "2026-03-01", "2026-03-31", "2026-01-29", "2026-02-28"},
        {HistoryGrouping::Day, "2026-01-01", "2026-01-31", "2025-12-31", "2026-01-30"},
        {HistoryGrouping::Week, "2026-12-07", "2026-12-13", "2026-11-30", "2026-12-06"},
        // A month back, cut alike: to the 13th, or to the month's last day.
        {HistoryGrouping::Month, "2026-12-01", "2026-12-13", "2026-11-01", "2026-11-13"},
        {HistoryGrouping::Month, "2026-01-15", "2026-03-31", "2025-12-15", "2026-02-28"},
        {HistoryGrouping::Month, "2026-10-01", "2026-11-30", "2026-09-01", "2026-10-31"},
        {HistoryGrouping::Month, "2026-04-30", "2026-05-30", "2026-03-31", "2026-04-30"},
        {HistoryGrouping::Year, "2028-01-01", "2028-02-29", "2027-01-01", "2027-02-28"},
    };
    for (const SpanCase& c : cases) {
        HistoryQuery query;
        query.By = c.by;
        query.From = c.from;
        query.To = c.to;
        EXPECT_EQ(SpanBefore(query), std::pair(std::string(c.fromBefore), std::string(c.toBefore)))
            << c.from << ".." << c.to << " by " << static_cast<int>(c.by);
    }
}

// PeriodAfter gives the key of the next period. Days cross a year end and step into a leap day,
// weeks cross years of 52 and 53 ISO weeks, and months cross the year.
TEST(SpanBefore, ThePeriodAfterAKey) {
    const std::tuple<HistoryGrouping, const char*, const char*> cases[] = {
        {HistoryGrouping::Day, "2026-12-31", "2027-01-01"},
        {HistoryGrouping::Day, "2028-02-28", "2028-02-29"},
        {HistoryGrouping::Week, "2026-W50", "2026-W51"},
        {HistoryGrouping::Week, "2026-W53", "2027-W01"}, // 2026 has 53 ISO weeks
        {HistoryGrouping::Week, "2025-W52", "2026-W01"},
        {HistoryGrouping::Month, "2026-12", "2027-01"},
        {HistoryGrouping::Month, "2026-09", "2026-10"},
        {HistoryGrouping::Year, "2026", "2027"},
    };
    for (const auto& [by, key, after] : cases)
        EXPECT_EQ(PeriodAfter(by, key), after) << key;
}

// Closings of two registers on three days, PLUs of register 1 on two:
// register e sells e x 1000 net (HistoryFixture::Totals), so the shop 30.00
// a day and 50.00 on the 12th; PLU 1 sells on both PLU days, PLU 2 only on
// the 11th, PLU 3 only on the 12th.
class CompareHistory : public HistoryFixture {
  protected:
    // Per day, the 10th and the 11th each come to 10.00 + 20.00 = 30.00. The 12th comes to 20.00 +
    // 10.00 + 20.00 = 50.00 over three reports.
    void SetUp() override {
        store = OpenStore();
        ASSERT_TRUE(store);
        for (const char* stamp : {"2026-12-10 20:00", "2026-12-11 20:00"})
            Close(Totals(stamp, {1, 2}));
        // Register 2 closes twice on the 12th.
        Close(Totals("2026-12-12 13:00", {2}));
        Close(Totals("2026-12-12 20:00", {1, 2}));
        Close(Plus("2026-12-11 20:00", {{1, 100}, {2, 50}}));
        Close(Plus("2026-12-12 20:00", {{1, 150}, {3, 70}}));
    }

    void Close(const ArchivedReport& report) {
        ASSERT_TRUE(
            std::holds_alternative<std::vector<ClosingNumber>>(store->ArchiveClosing(report)));
    }

    // Builds a register-1 PLU report. Each pair is a PLU number and an amount stored times 100, so
    // {1, 100} reads back as 100.00. Codes are "C" and names are "P", each followed by the number.
    static ArchivedReport Plus(const std::string& stamp, std::vector<std::pair<int, int>> sold) {
        ArchivedReport report;
        report.Kind = ReportKind::Plu;
        report.Time = LocalTime(stamp);
        EcrFigures figures;
        figures.Ecr = 1;
        for (auto [plu, amount] : sold)
            figures.Plus.push_back({plu, "C" + std::to_string(plu), "P" + std::to_string(plu), 1,
                                    1.0, 100.0 * amount});
        report.Registers.push_back(figures);
        return report;
    }

    // Sets Compare on every query. A query error fails the test and gives an empty table.
    HistoryTable Ask(HistoryQuery query) {
        query.Compare = true;
        auto answer = RunHistoryQuery(*store, query);
        if (auto* error = std::get_if<std::string>(&answer)) {
            ADD_FAILURE() << *error;
            return {};
        }
        return std::get<HistoryTable>(answer);
    }

    // A null shows as "-", and a column the table lacks shows as "?name", so a missing column
    // fails the comparison where it can be seen.
    static Lines Columns(const HistoryTable& table, const std::vector<std::string>& names) {
        Lines lines;
        for (const auto& row : table.Rows) {
            std::string line;
            for (const std::string& name : names) {
                std::size_t i = 0;
                while (i < table.Columns.size() && table.Columns[i].Name != name)
                    ++i;
                line += (line.empty() ? "" : " ") +
                        (i < table.Columns.size() ? row[i].value_or("-") : "?" + name);
            }
            lines.push_back(line);
        }
        return lines;
    }

    std::unique_ptr<HistoryStore> store;
};

TEST_F(CompareHistory, EachDayBesideTheDayBefore) {
    const HistoryTable table =
        Ask(Question(HistoryKind::Totals, "2026-12-11", "2026-12-12", HistoryGrouping::Day));
    // On the 12th, 50.00 against 30.00 is a change of 20.00, or 66.7 percent. void_count counts
    // reports, each with one void, giving 2 and 3. The 11th matches the 10th exactly.
    EXPECT_EQ(
        Columns(table, {"period", "net", "prev_net", "change_net", "change_net_pct", "void_count",
                        "prev_void_count"}),
        (Lines{"2026-12-11 30.00 30.00 0.00 0.0 2 2", "2026-12-12 50.00 30.00 20.00 66.7 3 2"}));
    // Every figure has its prev_ column, the main one its change.
    std::size_t previous = 0;
    for (const auto& column : table.Columns)
        previous += column.Name.rfind("prev_", 0) == 0;
    EXPECT_EQ(previous, 14u);
}

TEST_F(CompareHistory, PerRegisterAndTheSpanMovedBackByItsLength) {
    HistoryQuery query = Question(HistoryKind::Totals, "2026-12-11", "2026-12-12");
    // With two registers and no grouping, each register gets one row for the span, named
    // "from/to". Register 1 has 10.00 + 10.00 = 20.00 against the 10th's 10.00, a 100 percent
    // change. Register 2 has 3 x 20.00 = 60.00 against 20.00, a 200 percent change.
    query.Ecrs = {1, 2};
    // The 11th and 12th against the 9th and 10th: only the 10th closed.
    EXPECT_EQ(
        Columns(Ask(query), {"ecr", "period", "net", "prev_net", "change_net", "change_net_pct"}),
        (Lines{"1 2026-12-11/2026-12-12 20.00 10.00 10.00 100.0",
               "2 2026-12-11/2026-12-12 60.00 20.00 40.00 200.0"}));
    // Asks about the 10th alone, which is compared with the 9th, when nothing closed.
    query.From = query.To = "2026-12-10";
    // Nothing the day before: the change is the figure, its percent none.
    EXPECT_EQ(Columns(Ask(query), {"ecr", "net", "prev_net", "change_net", "change_net_pct"}),
              (Lines{"1 10.00 - 10.00 -", "2 20.00 - 20.00 -"}));
}

TEST_F(CompareHistory, RowsOfThePeriodBeforeAloneComeWithTheirNames) {
    HistoryQuery query =
        Question(HistoryKind::Plu, "2026-12-11", "2026-12-12", HistoryGrouping::Day);
    query.Ecrs = {1};
    // PLU 2 sold only on the 11th, so the 12th gets a row of its own from the day before. That row
    // has no amount, a change of -50.00 and -100 percent, and keeps the name the earlier day gave
    // it.
    EXPECT_EQ(Columns(Ask(query), {"period", "plu", "name", "amount", "prev_amount",
                                   "change_amount", "change_amount_pct"}),
              (Lines{"2026-12-11 1 P1 100.00 - 100.00 -", "2026-12-11 2 P2 50.00 - 50.00 -",
                     "2026-12-12 1 P1 150.00 100.00 50.00 50.0", "2026-12-12 3 P3 70.00 - 70.00 -",
                     "2026-12-12 2 P2 - 50.00 -50.00 -100.0"}));
    // The shop's PLUs (from the month sums) alike, the whole span against
    // the two days before it.
    query.Ecrs = {};
    // With Whole on the 12th alone, the period before is the 11th. PLU 3 therefore has no earlier
    // amount and no percent.
    query.By = HistoryGrouping::Whole;
    query.From = query.To = "2026-12-12";
    EXPECT_EQ(Columns(Ask(query), {"period", "plu", "amount", "prev_amount", "change_amount_pct"}),
              (Lines{"2026-12-12 1 150.00 100.00 50.0", "2026-12-12 3 70.00 - -",
                     "2026-12-12 2 - 50.00 -100.0"}));
    // The top rows: each finds its own before, and nothing else joins them.
    query.Top = 1;
    query.Ecrs = {1};
    // With Top 1, only PLU 1 remains, and PLU 2's row from the earlier period alone is not added.
    EXPECT_EQ(Columns(Ask(query), {"plu", "amount", "prev_amount"}), (Lines{"1 150.00 100.00"}));
}

TEST_F(CompareHistory, ClosingsHaveNoPeriodBeforeAndTheFormsCarryTheColumns) {
    auto refused = RunHistoryQuery(*store, [] {
        HistoryQuery query = Question(HistoryKind::Closings, "2026-12-11", "2026-12-12");
        query.Compare = true;
        return query;
    }());
    // Closings cannot be compared, so the query is refused with a message.
    ASSERT_TRUE(std::holds_alternative<std::string>(refused));

    HistoryQuery query = Question(HistoryKind::Cashiers, "2026-12-12", "2026-12-12");
    HistoryTable table = Ask(query);
    // The Totals reports carry no cashier figures, so a compared Cashiers query comes back empty.
    EXPECT_TRUE(table.Rows.empty());
    query.Kind = HistoryKind::Totals;
    table = Ask(query);
    const std::string csv = HistoryCsv(table);
    // The prev_ and change_ columns reach CSV, JSON and text. In JSON, the 12th's prev_net is the
    // 11th's 30.0 and its change is 20.0.
    EXPECT_NE(csv.find(",prev_gross,prev_net,"), std::string::npos) << csv;
    EXPECT_NE(csv.find(",change_net,change_net_pct\r\n"), std::string::npos) << csv;
    const std::string json = HistoryJson(table);
    EXPECT_NE(json.find("\"prev_net\":30.0,"), std::string::npos) << json;
    EXPECT_NE(json.find("\"change_net\":20.0,\"change_net_pct\":66.7}"), std::string::npos) << json;
    EXPECT_NE(HistoryText(table).find("change_net_pct"), std::string::npos);
}

} // namespace
