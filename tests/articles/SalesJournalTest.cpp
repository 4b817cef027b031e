#include "ArticleFixture.h"

#include <regex>

namespace {

std::vector<Article> Shop() {
    return {{.code = "1001", .name = "MILK", .price = "150"},
            {.code = "700", .name = "HALF", .price = "333"}};
}

std::string RecordBytes(const std::string& file, const DbfHeader& header, uint32_t record) {
    return file.substr(header.RecordOffset(record), header.RecordLength);
}

// The journal as a crash leaves it: without the line of the clean close.
std::string WithoutClose(std::string journal) {
    const std::size_t last = journal.rfind(" close\n");
    const std::size_t lineStart = journal.rfind('\n', last);
    return journal.substr(0, lineStart == std::string::npos ? 0 : lineStart + 1);
}

TEST_F(ArticleFixture, EveryBookingIsOneJournalLine) {
    WriteTable(Shop());
    {
        auto table = Open();
        ASSERT_TRUE(table);
        ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(1, 1.5, 3)));
        ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->ReverseSale(1, 1.5, 3)));
    }
    const std::string time = R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d)";
    const std::regex expected("^" + time +
                              " sale register=3 qty=1.5 price=333 amount=500 record=2 code=700 "
                              "sold_qty=1.500 stock_qty=-1.500 sold_amt=500\n" +
                              time +
                              " void register=3 qty=1.5 price=333 amount=500 record=2 code=700 "
                              "sold_qty=0.000 stock_qty=0.000 sold_amt=0\n" +
                              time + " close\n$");
    EXPECT_TRUE(std::regex_match(JournalText(), expected)) << JournalText();
    EXPECT_EQ(JournalText().substr(0, 19), "2026-03-04T12:00:00");
}

// What a crash can leave of the row of the last booking: nothing written, or
// part of it.
struct TearCase {
    const char* what;
    std::size_t newBytes; // of the record, from its start; the rest is old
};

class TornRow : public ArticleFixture, public ::testing::WithParamInterface<TearCase> {};

TEST_P(TornRow, IsRepairedFromTheJournalAtTheNextOpening) {
    WriteTable(Shop());
    DbfHeader header;
    {
        auto table = Open();
        ASSERT_TRUE(table);
        header = table->File().Header();
        ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, 1, 1)));
        ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, 2, 1)));
    }
    const std::string booked = FileBytes();
    // Tear the last write on purpose: the first bytes of the record new, the
    // rest as before that write.
    std::string torn = booked;
    const std::string afterFirst = [&] {
        std::string bytes = booked;
        std::string record = RecordBytes(booked, header, 0);
        // The row after the first sale: 1 sold, 150 taken.
        record.replace(static_cast<std::size_t>(header.Fields[SoldQtyField].Offset), 30,
                       "     1.000    -1.000       150");
        bytes.replace(header.RecordOffset(0), record.size(), record);
        return bytes;
    }();
    torn.replace(header.RecordOffset(0) + GetParam().newBytes,
                 header.RecordLength - GetParam().newBytes,
                 afterFirst.substr(header.RecordOffset(0) + GetParam().newBytes,
                                   header.RecordLength - GetParam().newBytes));
    folder.Write("articles.dbf", torn);
    const std::string journal = WithoutClose(JournalText());
    folder.Write("articles.dbf.journal", journal);

    auto table = Open();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Figures(0), (RowFigures{"3.000", "-3.000", "450"}));
    EXPECT_EQ(table->TakeNotices(),
              std::vector<std::string>{"Record 1 (code 1001) was repaired from the sales journal"});
    EXPECT_EQ(RecordBytes(FileBytes(), header, 0), RecordBytes(booked, header, 0));
    EXPECT_NE(JournalText().find(" repair record=1 code=1001 sold_qty=3.000 stock_qty=-3.000 "
                                 "sold_amt=450\n"),
              std::string::npos);
    EXPECT_EQ(table->Figures(1), (RowFigures{"0.000", "0.000", "0"})) << "other rows untouched";
}

const TearCase TearCases[] = {
    {"row not written at all", 0},
    {"torn inside SOLD_QTY", 52},
    {"torn between the figures", 67},
    {"torn inside SOLD_AMT", 75},
};

INSTANTIATE_TEST_SUITE_P(Crash, TornRow, ::testing::ValuesIn(TearCases));

// A line that names a row with figures no booking writes (a damaged or
// hand-made journal) must not put its text into the row's numeric fields:
// the row keeps what it holds, and the operator hears of it.
TEST_F(ArticleFixture, AJournalLineWhoseFiguresAreNoNumbersLeavesTheRowAsItIs) {
    const std::string figures[] = {"1.00\xA7\xA7\xA7\xA7"
                                   "0",
                                   "1e3",
                                   "--1",
                                   "1.",
                                   ".5",
                                   "1.2.3",
                                   "+1",
                                   "12a"};
    for (const std::string& soldQty : figures) {
        WriteTable(Shop());
        const std::string before = FileBytes();
        folder.Write("articles.dbf.journal",
                     "2026-03-03T18:00:00+01:00 sale register=1 qty=1 price=150 amount=150 "
                     "record=1 code=1001 sold_qty=" +
                         soldQty + " stock_qty=-1.000 sold_amt=150\n");
        auto table = Open();
        ASSERT_TRUE(table) << soldQty;
        EXPECT_EQ(table->Figures(0), (RowFigures{"0.000", "0.000", "0"})) << soldQty;
        EXPECT_EQ(table->TakeNotices(),
                  std::vector<std::string>{"Record 1 (code 1001) differs from the sales journal, "
                                           "which cannot be written back into its fields"})
            << soldQty;
        table.reset();
        EXPECT_EQ(FileBytes(), before) << soldQty;
    }
    // Figures as bookings write them, a blank one among them, are taken.
    WriteTable(Shop());
    folder.Write("articles.dbf.journal",
                 "2026-03-03T18:00:00+01:00 sale register=1 qty=1 price=150 amount=150 record=1 "
                 "code=1001 sold_qty=-2.500 stock_qty=- sold_amt=150\n");
    auto table = Open();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Figures(0), (RowFigures{"-2.500", "", "150"}));
}

TEST_F(ArticleFixture, AfterACleanCloseTheJournalIsNotReplayed) {
    WriteTable(Shop());
    {
        auto table = Open();
        ASSERT_TRUE(table);
        ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, 1, 1)));
    }
    // The shop's database program clears the figures while the station is off.
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Figures(0), (RowFigures{"0.000", "0.000", "0"}));
    EXPECT_TRUE(table->TakeNotices().empty());
}

TEST_F(ArticleFixture, AJournalLineCutByACrashIsIgnoredAndEndedOnTheNextWrite) {
    WriteTable(Shop());
    // The line of a booking whose row was never written, cut before its sync.
    folder.Write("articles.dbf.journal",
                 "2026-03-03T18:00:00+01:00 sale register=1 qty=1 price=150 amount=150 record=1 "
                 "code=1001 sold_qty=1.000 stock_qty=-1.000 sol");
    {
        auto table = Open();
        ASSERT_TRUE(table);
        EXPECT_EQ(table->Figures(0), (RowFigures{"0.000", "0.000", "0"}));
        EXPECT_TRUE(table->TakeNotices().empty());
        ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(1, 2, 1)));
    }
    const std::string journal = JournalText();
    EXPECT_NE(journal.find("stock_qty=-1.000 sol cut-short\n2026-03-04T12:00:00"),
              std::string::npos)
        << journal;
    auto table = Open();
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->TakeNotices().empty());
}

// A line cut inside its last figure reads as a whole one once the next line
// ends it. Its booking was never answered and its row never written: a
// second crash before a checkpoint must not have the next opening put it
// into the row.
TEST_F(ArticleFixture, ALineCutByACrashIsNeverReplayedAfterASecondCrash) {
    WriteTable(Shop());
    folder.Write("articles.dbf.journal",
                 "2026-03-03T18:00:00+01:00 sale register=1 qty=1 price=150 amount=150 record=1 "
                 "code=1001 sold_qty=1.000 stock_qty=-1.000 sold_amt=15");
    {
        auto table = Open();
        ASSERT_TRUE(table);
        ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(1, 2, 1)));
    }
    // The second crash, right after the booking: no checkpoint, no close.
    std::string journal = JournalText();
    journal.erase(journal.find('\n', journal.find(" sale register=1 qty=2")) + 1);
    folder.Write("articles.dbf.journal", journal);
    WriteTable(Shop());
    auto table = Open();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->Figures(0), (RowFigures{"0.000", "0.000", "0"}));
    EXPECT_EQ(table->Figures(1), (RowFigures{"2.000", "-2.000", "666"}));
    EXPECT_EQ(table->TakeNotices(),
              std::vector<std::string>{"Record 2 (code 700) was repaired from the sales journal"});
}

TEST_F(ArticleFixture, AJournalNamingARecordTheTableLacksIsReported) {
    WriteTable(Shop());
    folder.Write("articles.dbf.journal",
                 "2026-03-03T18:00:00+01:00 sale register=1 qty=1 price=150 amount=150 record=9 "
                 "code=1001 sold_qty=1.000 stock_qty=-1.000 sold_amt=150\n");
    auto table = Open();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->TakeNotices(),
              std::vector<std::string>{"Record 9 named by the sales journal is not in the table"});
}

} // namespace
