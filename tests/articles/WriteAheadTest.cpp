// The sales journal as the table's write-ahead log: a booking waits for its
// journal line only, the rows are synced later behind a checkpoint, and
// whatever a crash, a power cut or a failing disk leaves, the table opens
// with every booking that was answered, once.
#include "ArticleFixture.h"
#include "RecordingDisk.h"

#include "articles/ArticleSales.h"

#include <cstring>
#include <filesystem>

namespace {

using Kind = RecordingDisk::Kind;
using namespace std::chrono_literals;

const std::string Table = "articles.dbf";
const std::string Journal = "articles.dbf.journal";

std::vector<Article> Shop() {
    return {{.code = "1001", .name = "MILK", .price = "150"},
            {.code = "1002", .name = "BREAD", .price = "333"},
            {.code = "1003", .name = "EGGS", .price = "275"},
            {.code = "1004", .name = "SALT", .price = "80"},
            {.code = "1005", .name = "TEA", .price = "420"}};
}

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

class WriteAhead : public ArticleFixture {
  protected:
    std::unique_ptr<ArticleTable> OpenRecorded() {
        auto opened = ArticleTable::Open(TablePath(), {"", [this] { return now; }, &disk});
        if (auto* error = std::get_if<FileError>(&opened)) {
            ADD_FAILURE() << "open failed: " << error->Describe();
            return nullptr;
        }
        return std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
    }
    // The files as a station killed now leaves them to its next start.
    std::unique_ptr<ArticleTable> OpenAfterKill() {
        crashed.Write(Table, FileBytes());
        crashed.Write(Journal, JournalText());
        auto opened = ArticleTable::Open(crashed.File(Table), {"", [this] { return now; }});
        if (auto* error = std::get_if<FileError>(&opened)) {
            ADD_FAILURE() << "open failed: " << error->Describe();
            return nullptr;
        }
        return std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
    }

    RecordingDisk disk;
    TempFolder crashed;
};

TEST_F(WriteAhead, ABookingWaitsForItsJournalLineOnly) {
    WriteTable(Shop());
    auto table = OpenRecorded();
    ASSERT_TRUE(table);
    for (int booking = 0; booking < 3; ++booking) {
        disk.Events.clear();
        ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(1, 1, 1)));
        EXPECT_EQ(disk.Count(Kind::Sync, Journal), 1u) << "booking " << booking;
        EXPECT_EQ(disk.Count(Kind::Sync, Table), 0u) << "booking " << booking;
        ASSERT_FALSE(disk.Events.empty());
        // The line is on disk before the row is written.
        EXPECT_EQ(disk.Events[0].File, Journal);
        EXPECT_EQ(disk.Events[1].What, Kind::Sync);
        EXPECT_EQ(disk.Events.back().File, Table);
    }
    EXPECT_EQ(table->Figures(1), (RowFigures{"3.000", "-3.000", "999"}));
    EXPECT_EQ(table->Unflushed(), 3u);
}

// When the loop's look at the table syncs its rows.
struct QuietCase {
    const char* what;
    int bookings;
    std::chrono::milliseconds pause; // after the last booking
    bool flushed;
};

class QuietMoment : public WriteAhead, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietMoment, SyncsTheTableThenWritesACheckpoint) {
    const QuietCase& c = GetParam();
    SCOPED_TRACE(c.what);
    WriteTable(Shop());
    auto table = OpenRecorded();
    ASSERT_TRUE(table);
    ArticleTable::TimePoint at{};
    for (int booking = 0; booking < c.bookings; ++booking) {
        ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(booking % 5, 1, 1)));
        at += 100ms;
        if (booking + 1 < c.bookings) table->FlushIfQuiet(at);
    }
    disk.Events.clear();
    table->FlushIfQuiet(at);
    table->FlushIfQuiet(at + c.pause);
    EXPECT_EQ(disk.Count(Kind::Sync, Table), c.flushed ? 1u : 0u);
    EXPECT_EQ(CountOf(JournalText(), " checkpoint\n"), c.flushed ? 1u : 0u);
    EXPECT_EQ(table->Unflushed(), c.flushed ? 0u : static_cast<std::size_t>(c.bookings));
    if (c.flushed) {
        // The checkpoint follows the table's sync, and waits for no disk.
        ASSERT_EQ(disk.Events.size(), 2u);
        EXPECT_EQ(disk.Events[0].File, Table);
        EXPECT_EQ(disk.Events[1].File, Journal);
    }
    // Nothing more to sync until the next booking.
    disk.Events.clear();
    table->FlushIfQuiet(at + c.pause + 5s);
    EXPECT_EQ(disk.Count(Kind::Sync, Table), !c.flushed && c.bookings > 0 ? 1u : 0u);
}

const QuietCase QuietCases[] = {
    {"a second without a booking", 3, 1000ms, true},
    {"less than a second", 3, 900ms, false},
    {"the 64th booking without a pause", 64, 0ms, true},
    {"63 bookings without a pause", 63, 0ms, false},
    {"nothing booked", 0, 5000ms, false},
};

INSTANTIATE_TEST_SUITE_P(Flush, QuietMoment, ::testing::ValuesIn(QuietCases));

TEST_F(WriteAhead, TheCloseFollowsTheTablesSync) {
    WriteTable(Shop());
    {
        auto table = OpenRecorded();
        ASSERT_TRUE(table);
        ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, 2, 1)));
        disk.Events.clear();
    }
    ASSERT_EQ(disk.Events.size(), 3u);
    EXPECT_EQ(disk.Events[0].What, Kind::Sync);
    EXPECT_EQ(disk.Events[0].File, Table);
    EXPECT_NE(disk.Events[1].Bytes.find(" close\n"), std::string::npos);
    EXPECT_EQ(disk.Events[2].What, Kind::Sync);
}

TEST_F(WriteAhead, ManyBookingsTheLoopDidNotFlushAreSyncedByTheNext) {
    WriteTable(Shop());
    auto table = OpenRecorded();
    ASSERT_TRUE(table);
    for (std::size_t n = 0; n < ArticleTable::MostUnflushed; ++n)
        ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, 1, 1)));
    EXPECT_EQ(disk.Count(Kind::Sync, Table), 0u);
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, 1, 1)));
    EXPECT_EQ(disk.Count(Kind::Sync, Table), 1u);
    EXPECT_EQ(table->Unflushed(), 1u);
}

// A disk that fails the booking's journal line: the booking is refused, and
// nothing of the line is left for an opening (or the sales history) to take
// for a sale.
struct JournalFault {
    const char* what;
    RecordingDisk::Fault fault;
};

class FailingJournal : public WriteAhead, public ::testing::WithParamInterface<JournalFault> {};

TEST_P(FailingJournal, RefusesTheBookingAndLeavesNoTraceOfIt) {
    SCOPED_TRACE(GetParam().what);
    WriteTable(Shop());
    auto table = OpenRecorded();
    ASSERT_TRUE(table);
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(0, 1, 1)));
    const std::string before = JournalText();
    disk.Failing = GetParam().fault;
    EXPECT_TRUE(std::holds_alternative<FileError>(table->BookSale(2, 1, 1)));
    disk.Failing.reset();
    EXPECT_EQ(table->Figures(2), (RowFigures{"0.000", "0.000", "0"}));
    EXPECT_EQ(JournalText(), before);
    {
        auto killed = OpenAfterKill();
        ASSERT_TRUE(killed);
        EXPECT_EQ(killed->Figures(0), (RowFigures{"1.000", "-1.000", "150"}));
        EXPECT_EQ(killed->Figures(2), (RowFigures{"0.000", "0.000", "0"})) << JournalText();
    }
    // The disk back, the next booking's line stands on its own.
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(table->BookSale(3, 1, 1)));
    table.reset();
    const std::string journal = JournalText();
    EXPECT_EQ(CountOf(journal, " sale register=1 "), 2u) << journal;
    EXPECT_EQ(CountOf(journal, "code=1003"), 0u) << journal;
    auto reopened = Open();
    ASSERT_TRUE(reopened);
    EXPECT_TRUE(reopened->TakeNotices().empty());
    EXPECT_EQ(reopened->Figures(3), (RowFigures{"1.000", "-1.000", "80"}));
}

const JournalFault JournalFaults[] = {
    {"the line is refused outright", {Journal, Kind::Write}},
    {"the line is written in part", {Journal, Kind::Write, ENOSPC, 40}},
    {"all of the line but its end is written", {Journal, Kind::Write, ENOSPC, 10000}},
    {"the line is written, its sync fails", {Journal, Kind::Sync, EIO}},
};

INSTANTIATE_TEST_SUITE_P(Disk, FailingJournal, ::testing::ValuesIn(JournalFaults));

// The row refused once its journal line is on disk: the booking holds, the
// operator hears of the row, and the row reaches the file at the next flush
// or from the journal at the next opening.
TEST_F(WriteAhead, ARowTheDiskRefusesAfterItsLineIsBookedAndWrittenLater) {
    WriteTable(Shop());
    auto table = OpenRecorded();
    ASSERT_TRUE(table);
    disk.Failing = RecordingDisk::Fault{Table, Kind::Write, EIO};
    auto booked = table->BookSale(1, 2, 4);
    ASSERT_TRUE(std::holds_alternative<SaleBooking>(booked));
    EXPECT_EQ(table->Figures(1), (RowFigures{"2.000", "-2.000", "666"}));
    EXPECT_EQ(table->TakeNotices(),
              std::vector<std::string>{"record 2 (code 1002) is booked in the sales journal but "
                                       "could not be written to the table yet: " +
                                       std::string(std::strerror(EIO))});
    {
        auto killed = OpenAfterKill();
        ASSERT_TRUE(killed);
        EXPECT_EQ(killed->Figures(1), (RowFigures{"2.000", "-2.000", "666"}));
    }
    // The flush fails while the disk does, and says so once.
    ArticleTable::TimePoint at{};
    table->FlushIfQuiet(at);
    table->FlushIfQuiet(at + 2s);
    table->FlushIfQuiet(at + 4s);
    EXPECT_EQ(table->TakeNotices().size(), 1u);
    EXPECT_EQ(table->Unflushed(), 1u);
    disk.Failing.reset();
    table->FlushIfQuiet(at + 6s);
    EXPECT_EQ(table->Unflushed(), 0u);
    // The file holds the row now: nothing is left to repair.
    auto killed = OpenAfterKill();
    ASSERT_TRUE(killed);
    EXPECT_TRUE(killed->TakeNotices().empty());
    EXPECT_EQ(killed->Figures(1), (RowFigures{"2.000", "-2.000", "666"}));
}

// What the registers sell while the disk refuses the journal: each sale is
// answered already, so none may be dropped.
class FullDisk : public WriteAhead {
  protected:
    // One scan of `record` on `ecr`, answered and then booked as the
    // register's next message books it.
    SaleOutcome Sell(ArticleTable& table, uint32_t record, int ecr, int qty = 1) {
        SaleContext& sale = sales[static_cast<std::size_t>(ecr)];
        sale.keyDigits = table.Text(record, BarCodeField);
        StoreInSaleChain(sale, record);
        sale.salePending = true;
        SaleOutcome outcome = RecordArticleSale(&table, sale, ecr, SaleQuantity::Whole(qty));
        ConfirmArticleSales(sale);
        return outcome;
    }
    static bool Mentions(const std::vector<std::string>& notices, const std::string& part) {
        for (const std::string& notice : notices)
            if (notice.find(part) != std::string::npos) return true;
        return false;
    }
    std::array<SaleContext, 9> sales{};
    ArticleTable::TimePoint at{};
};

TEST_F(FullDisk, SalesTheDiskRefusesAreKeptSaidAndBookedInOrderOnceItTakesThem) {
    WriteTable(Shop());
    auto table = OpenRecorded();
    ASSERT_TRUE(table);
    disk.Failing = RecordingDisk::Fault{Journal, Kind::Write, ENOSPC};
    Sell(*table, 1, 3, 2); // BREAD 2 x 333 on register 3
    Sell(*table, 0, 1);    // MILK on register 1
    Sell(*table, 1, 1);    // BREAD again
    // Nothing reached the files, and the operator heard of each sale with
    // its register, code, quantity and amount.
    EXPECT_EQ(CountOf(JournalText(), " sale "), 0u);
    const std::vector<std::string> notices = table->TakeNotices();
    EXPECT_TRUE(Mentions(notices, "register 3, code 1002, qty 2, amount 666"))
        << ::testing::PrintToString(notices);
    EXPECT_TRUE(Mentions(notices, "register 1, code 1001, qty 1, amount 150"));
    EXPECT_TRUE(Mentions(notices, "register 1, code 1002, qty 1, amount 333"));
    // Still full a second later: tried again, kept.
    table->FlushIfQuiet(at + 1s);
    EXPECT_EQ(CountOf(JournalText(), " sale "), 0u);
    // An edit of a row waits behind them and is refused while they wait.
    RowEdit edit(1);
    edit.Set(PriceField, 400.0);
    EXPECT_TRUE(table->Post(edit).has_value());
    disk.Failing.reset();
    table->FlushIfQuiet(at + 3s);
    EXPECT_EQ(table->Figures(1), (RowFigures{"3.000", "-3.000", "999"}));
    EXPECT_EQ(table->Figures(0), (RowFigures{"1.000", "-1.000", "150"}));
    // In the journal in the order they were sold, at the price answered.
    const std::string journal = JournalText();
    const auto first = journal.find("sale register=3 qty=2 price=333");
    const auto second = journal.find("sale register=1 qty=1 price=150");
    const auto third = journal.find("sale register=1 qty=1 price=333");
    ASSERT_NE(first, std::string::npos) << journal;
    ASSERT_NE(second, std::string::npos) << journal;
    ASSERT_NE(third, std::string::npos) << journal;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // A station killed now has them all.
    auto killed = OpenAfterKill();
    ASSERT_TRUE(killed);
    EXPECT_EQ(killed->Figures(1), (RowFigures{"3.000", "-3.000", "999"}));
}

TEST_F(FullDisk, ASaleMadeWhileOthersWaitGoesBehindThemEvenWhenTheDiskIsBack) {
    WriteTable(Shop());
    auto table = OpenRecorded();
    ASSERT_TRUE(table);
    disk.Failing = RecordingDisk::Fault{Journal, Kind::Write, ENOSPC};
    Sell(*table, 2, 1);
    disk.Failing.reset();
    const SaleOutcome outcome = Sell(*table, 3, 2);
    ASSERT_EQ(outcome.Bookings.size(), 1u);
    EXPECT_FALSE(outcome.Error);
    const std::string journal = JournalText();
    EXPECT_LT(journal.find("code=1003"), journal.find("code=1004")) << journal;
    EXPECT_NE(journal.find("code=1004"), std::string::npos) << journal;
}

// A void of a sale still waiting is kept behind it: the two cancel out once
// both are written.
TEST_F(FullDisk, ARefusalOfAWaitingSaleWaitsBehindIt) {
    WriteTable(Shop());
    auto table = OpenRecorded();
    ASSERT_TRUE(table);
    disk.Failing = RecordingDisk::Fault{Journal, Kind::Write, ENOSPC};
    SaleContext& sale = sales[4];
    sale.keyDigits = "1005";
    StoreInSaleChain(sale, 4);
    sale.salePending = true;
    RecordArticleSale(table.get(), sale, 4, SaleQuantity::Whole(1));
    RefuseArticleSales(table.get(), sale, 4);
    disk.Failing.reset();
    table->FlushIfQuiet(at + 2s);
    EXPECT_EQ(table->Figures(4), (RowFigures{"0.000", "0.000", "0"}));
    const std::string journal = JournalText();
    EXPECT_LT(journal.find("sale register=4"), journal.find("void register=4")) << journal;
}

// A station stopped before the disk took them leaves them for its next
// opening, which books them once; a folder that cannot take even that file
// leaves them in the fallback folder.
struct KeptCase {
    const char* what;
    bool besideBlocked;
};

class KeptAtClose : public FullDisk, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(KeptAtClose, TheNextOpeningBooksThemOnce) {
    SCOPED_TRACE(GetParam().what);
    WriteTable(Shop());
    TempFolder fallback;
    const std::string beside = TablePath() + ".pending";
    // A folder in the file's place: nothing can be renamed onto it.
    if (GetParam().besideBlocked) std::filesystem::create_directory(beside);
    std::vector<std::string> notices;
    {
        auto opened =
            ArticleTable::Open(TablePath(), {"", [this] { return now; }, &disk, fallback.File("")});
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ArticleTable>>(opened));
        auto table = std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
        disk.Failing = RecordingDisk::Fault{Journal, Kind::Write, ENOSPC};
        Sell(*table, 1, 2, 3);
        Sell(*table, 0, 5);
        table->KeepPendingSales();
        notices = table->TakeNotices();
    }
    EXPECT_TRUE(Mentions(notices, "2 sales made by the registers are not booked yet: kept in"));
    EXPECT_TRUE(Mentions(notices, "Not booked at close: sale on register 2, code 1002, qty 3"));
    disk.Failing.reset();
    if (GetParam().besideBlocked) std::filesystem::remove(beside);
    for (int opening = 0; opening < 2; ++opening) {
        auto opened = ArticleTable::Open(TablePath(),
                                         {"", [this] { return now; }, nullptr, fallback.File("")});
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ArticleTable>>(opened));
        auto table = std::get<std::unique_ptr<ArticleTable>>(std::move(opened));
        EXPECT_EQ(table->Figures(1), (RowFigures{"3.000", "-3.000", "999"})) << opening;
        EXPECT_EQ(table->Figures(0), (RowFigures{"1.000", "-1.000", "150"})) << opening;
        EXPECT_EQ(table->TakeLateBookings().size(), opening == 0 ? 2u : 0u);
    }
    EXPECT_FALSE(std::filesystem::exists(beside));
}

const KeptCase KeptCases[] = {
    {"beside the table", false},
    {"in the fallback folder", true},
};

INSTANTIATE_TEST_SUITE_P(Close, KeptAtClose, ::testing::ValuesIn(KeptCases));

} // namespace
