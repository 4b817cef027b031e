// `vemo serve` as a process: registers emulated on pseudo-terminals key
// codes, the program answers from the article table and books the sales.
#include "DbfBuilder.h"
#include "ShopRegister.h"
#include "VemoFixture.h"

#include "articles/ArticleFields.h"
#include "articles/ArticleTable.h"
#include "history/HistoryFeed.h"
#include "history/HistoryStore.h"

#include <sqlite3.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using vemo::sim::RegisterStatus;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<Article> Shop() {
    return {
        {.code = "12345", .name = "MILK", .price = "150", .major = "2"},
        {.code = "80000", .name = "BOTTLE", .price = "100", .link = "80001"},
        {.code = "80001", .name = "DEPOSIT", .price = "25", .major = "9"},
    };
}

// A description as the register receives it: its own bytes, which the
// shipped character table makes the same as the station's for printable
// ASCII.
std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

class VemoServe : public VemoFixture {
  protected:
    void SetUp() override {
        folder.Write("articles.dbf", BuildArticleDbf(Shop()));
        // The deposit is on department 9: a register of 16 departments.
        vemo::sim::RegisterMemory till = ShopRegister("TILL ONE", 0, 100);
        till.model.departmentCount = 16;
        till.resizeToModel();
        StartRegisters({till});
    }
    std::string Table() const { return folder.File("articles.dbf"); }
    std::string Journal() const { return folder.Read("articles.dbf.journal"); }
    std::size_t JournalCount(const std::string& kind) const {
        const std::string journal = Journal();
        std::size_t count = 0;
        for (std::size_t at = journal.find(kind); at != std::string::npos;
             at = journal.find(kind, at + 1))
            ++count;
        return count;
    }
    // Waits for the journal to hold `count` lines of `kind`.
    bool WaitForJournal(const std::string& kind, std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (JournalCount(kind) >= count) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }
    bool WaitSignedOn() const {
        return emulator->waitUntil(
            1, [](const RegisterStatus& s) { return s.signedOn && s.idle; }, 30s);
    }
    // The station's lines the register received that answer a sale.
    // What the station sent the register after its sign-on and type read,
    // as one text: the link echoes the leading digits of a register's line
    // at once and cuts a reply into lines of at most 16 bytes.
    std::string Replies() const {
        std::string replies;
        for (const std::string& line : emulator->status(1).linesReceived)
            if (line.find('=') == std::string::npos) replies += line;
        return replies;
    }
};

TEST_F(VemoServe, SellsFromTheTableAndBooksUntilStopped) {
    VemoProcess vemo(Args({"serve", "--articles", Table()}));
    ASSERT_TRUE(WaitSignedOn());
    emulator->typeKeys(1, "12345I");
    ASSERT_TRUE(WaitForJournal("sale register=1", 1)) << Journal();
    emulator->typeKeys(1, "3*12345I");
    ASSERT_TRUE(WaitForJournal("sale register=1", 2)) << Journal();
    // The deposit is sold at the register's next lone CR after the bottle.
    emulator->typeKeys(1, "80000I");
    ASSERT_TRUE(WaitForJournal("sale register=1", 4)) << Journal();

    vemo.Signal(SIGTERM);
    const auto run = vemo.Wait(30s);
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_EQ(run.out, "sale\t1\t12345\t1\t150\n"
                       "sale\t1\t12345\t3\t450\n"
                       "sale\t1\t80000\t1\t100\n"
                       "sale\t1\t80001\t1\t25\n");
    EXPECT_EQ(Replies(), ("12345K" + Quoted("MILK") + "150Q" + "3K" + Quoted("MILK") + "3*150Q" +
                          "80000K" + Quoted("BOTTLE") + "100P" + "K" + Quoted("DEPOSIT") + "25FP"));
    const std::string disk = folder.Read("articles.dbf");
    EXPECT_EQ(FieldOnDisk(disk, 0, SoldQtyField), "4.000");
    EXPECT_EQ(FieldOnDisk(disk, 0, SoldAmtField), "600");
    EXPECT_EQ(FieldOnDisk(disk, 1, SoldQtyField), "1.000");
    EXPECT_EQ(FieldOnDisk(disk, 2, StockQtyField), "-1.000");
    EXPECT_EQ(JournalCount("close"), 1u) << Journal();
}

// Stopped between the answer and the register's next message: the register
// was answered and sells the article, so the sale is booked as the table
// closes, and told.
TEST_F(VemoServe, ASaleAnsweredWhenStoppedIsBooked) {
    VemoProcess vemo(Args({"serve", "--articles", Table()}));
    ASSERT_TRUE(WaitSignedOn());
    // The register dies once it has typed the code and asked for the reply
    // ("12345I", CR, then the CR that pulls the reply): no next message.
    emulator->fallSilent(1, 8);
    emulator->typeKeys(1, "12345I");
    ASSERT_TRUE(emulator->waitUntil(
        1, [](const RegisterStatus& s) { return s.silent; }, 30s));
    std::this_thread::sleep_for(300ms);
    vemo.Signal(SIGTERM);
    const auto run = vemo.Wait(30s);
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_EQ(run.out, "sale\t1\t12345\t1\t150\n");
    EXPECT_EQ(FieldOnDisk(folder.Read("articles.dbf"), 0, SoldQtyField), "1.000");
    EXPECT_EQ(JournalCount("sale register=1"), 1u) << Journal();
}

TEST_F(VemoServe, ATableAnotherStationHasOpenIsRefused) {
    auto opened = ArticleTable::Open(Table());
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ArticleTable>>(opened));
    const auto run = Vemo({"serve", "--articles", Table()}, 30s);
    EXPECT_EQ(run.exitCode, 2) << Printed(run);
    EXPECT_TRUE(Contains(run.err, Table())) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST_F(VemoServe, ATableThatDoesNotOpenEndsWithItsNameAndWhy) {
    folder.Write("broken.dbf", std::string("\x04", 1) + std::string(40, '\0'));
    for (const char* name : {"missing.dbf", "broken.dbf"}) {
        const auto run = Vemo({"serve", "--articles", folder.File(name)}, 30s);
        EXPECT_EQ(run.exitCode, 2) << Printed(run);
        EXPECT_TRUE(Contains(run.err, folder.File(name))) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(VemoServe, TheTableOfTheDefaultsAndItsOwnJournal) {
    folder.Write("Default.txt", "RevX 9 0 255 0 0 05 1 1 99 2000 24 5 20 0 0\r\n" + folder.Dir() +
                                    "\r\n" + "articles.dbf\r\n");
    VemoProcess vemo(Args({"serve", "--journal", folder.File("sales.log")}));
    ASSERT_TRUE(WaitSignedOn());
    emulator->typeKeys(1, "12345I");
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!Contains(folder.Read("sales.log"), "sale register=1") &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    vemo.Signal(SIGTERM);
    const auto run = vemo.Wait(30s);
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_EQ(run.out, "sale\t1\t12345\t1\t150\n");
    EXPECT_FALSE(folder.Exists("articles.dbf.journal"));
}

// A small filesystem of its own for the table, filled up as a shop PC's
// disk fills: the registers go on selling and nothing they sold is lost.
class VemoServeFullDisk : public VemoServe {
  protected:
    void SetUp() override {
        VemoServe::SetUp();
        std::filesystem::create_directory(Small());
        if (::mount("tmpfs", Small().c_str(), "tmpfs", 0, "size=1m") != 0)
            GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
        mounted_ = true;
        std::ofstream(SmallTable(), std::ios::binary) << BuildArticleDbf(Shop());
        // A journal ending on a page boundary: its next line needs a page
        // of its own.
        std::string note = "2026-01-01T00:00:00+00:00 note ";
        note += std::string(4095 - note.size(), 'x') + "\n";
        std::ofstream(SmallTable() + ".journal", std::ios::binary) << note;
    }
    void TearDown() override {
        if (mounted_) ::umount2(Small().c_str(), MNT_DETACH);
        VemoServe::TearDown();
    }
    std::string Small() const { return folder.File("small"); }
    std::string SmallTable() const { return Small() + "/articles.dbf"; }
    std::string SmallJournal() const { return folder.Read("small/articles.dbf.journal"); }
    void Fill() {
        std::ofstream filler(Small() + "/filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
               filler.flush()) {
        }
    }
    void MakeRoom() { std::filesystem::remove(Small() + "/filler"); }
    std::size_t SmallCount(const std::string& kind) const {
        const std::string journal = SmallJournal();
        std::size_t count = 0;
        for (auto at = journal.find(kind); at != std::string::npos; at = journal.find(kind, at + 1))
            ++count;
        return count;
    }
    // Keys typed, and the register's answer waited for.
    void Scan(const std::string& keys, std::size_t answered) {
        emulator->typeKeys(1, keys);
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (std::chrono::steady_clock::now() < deadline) {
            std::size_t count = 0;
            const std::string replies = Replies();
            for (auto at = replies.find("150Q"); at != std::string::npos;
                 at = replies.find("150Q", at + 1))
                ++count;
            if (count >= answered) break;
            std::this_thread::sleep_for(20ms);
        }
        // The register's next message books it.
        std::this_thread::sleep_for(300ms);
    }
    bool mounted_ = false;
};

TEST_F(VemoServeFullDisk, SalesMadeWhileTheDiskIsFullAreSaidAndBookedOnceThereIsRoom) {
    Fill();
    VemoProcess vemo(Args({"serve", "--articles", SmallTable()}));
    ASSERT_TRUE(WaitSignedOn());
    Scan("12345I", 1);
    Scan("12345I", 2);
    Scan("3*12345I", 3);
    EXPECT_EQ(SmallCount(" sale register=1"), 0u) << SmallJournal();
    MakeRoom();
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (SmallCount(" sale register=1") < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    vemo.Signal(SIGTERM);
    const auto run = vemo.Wait(30s);
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_EQ(run.out, "sale\t1\t12345\t1\t150\n"
                       "sale\t1\t12345\t1\t150\n"
                       "sale\t1\t12345\t3\t450\n");
    EXPECT_TRUE(Contains(run.err, "sale on register 1, code 12345, qty 1, amount 150")) << run.err;
    EXPECT_TRUE(Contains(run.err, "sale on register 1, code 12345, qty 3, amount 450")) << run.err;
    std::ifstream table(SmallTable(), std::ios::binary);
    const std::string disk{std::istreambuf_iterator<char>(table), {}};
    EXPECT_EQ(FieldOnDisk(disk, 0, SoldQtyField), "5.000");
    EXPECT_EQ(FieldOnDisk(disk, 0, SoldAmtField), "750");
}

TEST_F(VemoServeFullDisk, AStationStoppedBeforeThereIsRoomBooksThemAtItsNextStart) {
    Fill();
    {
        VemoProcess vemo(Args({"serve", "--articles", SmallTable()}));
        ASSERT_TRUE(WaitSignedOn());
        Scan("2*12345I", 1);
        vemo.Signal(SIGTERM);
        const auto run = vemo.Wait(30s);
        ASSERT_EQ(run.exitCode, 0) << Printed(run);
        EXPECT_EQ(run.out, "");
        EXPECT_TRUE(Contains(run.err, "Not booked at close: sale on register 1, code 12345, "
                                      "qty 2, amount 300"))
            << run.err;
        EXPECT_TRUE(Contains(run.err, "1 sale made by the registers is not booked yet: kept in"))
            << run.err;
    }
    MakeRoom();
    VemoProcess vemo(Args({"serve", "--articles", SmallTable()}));
    // Booked as the table opens.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (SmallCount(" sale register=1") < 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(300ms);
    vemo.Signal(SIGTERM);
    const auto run = vemo.Wait(30s);
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_EQ(run.out, "sale\t1\t12345\t2\t300\n");
    EXPECT_EQ(SmallCount(" sale register=1"), 1u) << SmallJournal();
}

} // namespace

TEST_F(VemoServe, BookingsGoToTheSalesHistoryAsTheyAreBooked) {
    VemoProcess vemo(Args({"serve", "--articles", Table()}));
    ASSERT_TRUE(WaitSignedOn());
    emulator->typeKeys(1, "12345I");
    ASSERT_TRUE(WaitForJournal("sale register=1", 1)) << Journal();
    emulator->typeKeys(1, "3*12345I");
    ASSERT_TRUE(WaitForJournal("sale register=1", 2)) << Journal();
    // The station's next poll imports what it booked.
    std::this_thread::sleep_for(500ms);
    vemo.Signal(SIGTERM);
    const auto run = vemo.Wait(30s);
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    auto opened = HistoryStore::Open(folder.File("history.sqlite"), HistoryStore::Mode::Read);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(opened))
        << std::get<FileError>(opened).Describe();
    auto rows = std::get<std::unique_ptr<HistoryStore>>(opened)->Run(
        "SELECT ecr, code, name, qty, amount FROM booking ORDER BY seq", {});
    ASSERT_TRUE(std::holds_alternative<ResultRows>(rows));
    const ResultRows expected = {{"1", "12345", "MILK", "1000", "150"},
                                 {"1", "12345", "MILK", "3000", "450"}};
    EXPECT_EQ(std::get<ResultRows>(rows), expected);
}

TEST_F(VemoServe, AHistoryThatIsNotOursIsToldAndSellingGoesOn) {
    folder.Write("history.sqlite", "these are not the station's figures\n");
    VemoProcess vemo(Args({"serve", "--articles", Table()}));
    ASSERT_TRUE(WaitSignedOn());
    emulator->typeKeys(1, "12345I");
    ASSERT_TRUE(WaitForJournal("sale register=1", 1)) << Journal();
    emulator->typeKeys(1, "12345I");
    ASSERT_TRUE(WaitForJournal("sale register=1", 2)) << Journal();
    vemo.Signal(SIGTERM);
    const auto run = vemo.Wait(30s);
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_EQ(run.out, "sale\t1\t12345\t1\t150\nsale\t1\t12345\t1\t150\n");
    const std::string told = "vemo: " + folder.File("history.sqlite") +
                             ": not a history file of this program: selling goes on without the "
                             "sales history\n";
    EXPECT_TRUE(Contains(run.err, told)) << run.err;
    // Told once, not at each booking.
    EXPECT_EQ(run.err.find(told), run.err.rfind(told));
    EXPECT_EQ(folder.Read("history.sqlite"), "these are not the station's figures\n");
}

namespace {

// Another program holds the history locked for a while (a long report, a
// copy): the station sells on, and once the lock is gone the history
// catches up from the journal, with no new sale needed to start it.
TEST_F(VemoServe, AHistoryLockedForAWhileCatchesUpAfterwards) {
    VemoProcess vemo(Args({"serve", "--articles", Table()}));
    ASSERT_TRUE(WaitSignedOn());
    emulator->typeKeys(1, "12345I");
    ASSERT_TRUE(WaitForJournal("sale register=1", 1)) << Journal();
    std::this_thread::sleep_for(500ms); // in the history
    sqlite3* locker = nullptr;
    ASSERT_EQ(sqlite3_open(folder.File("history.sqlite").c_str(), &locker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(locker, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    emulator->typeKeys(1, "3*12345I");
    ASSERT_TRUE(WaitForJournal("sale register=1", 2)) << Journal();
    std::this_thread::sleep_for(1500ms); // tried, and failed
    sqlite3_exec(locker, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(locker);
    // Tried again within a few seconds.
    std::this_thread::sleep_for(std::chrono::seconds(HistoryFeed::RetryAfter) + 2s);
    vemo.Signal(SIGTERM);
    const auto run = vemo.Wait(30s);
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_TRUE(Contains(run.err, "the sales history takes bookings again")) << run.err;
    auto opened = HistoryStore::Open(folder.File("history.sqlite"), HistoryStore::Mode::Read);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(opened));
    auto rows = std::get<std::unique_ptr<HistoryStore>>(opened)->Run(
        "SELECT qty FROM booking ORDER BY seq", {});
    ASSERT_TRUE(std::holds_alternative<ResultRows>(rows));
    EXPECT_EQ(std::get<ResultRows>(rows), (ResultRows{{"1000"}, {"3000"}}));
}

} // namespace

namespace {

// A port that does not open is said in the service's log with why, and the
// station goes on with the others.
TEST_F(VemoServe, APortThatDoesNotOpenIsToldWithWhy) {
    folder.Write("Ports.txt", folder.Read("Ports.txt") + "9600 /dev/ttyNOSUCHPORT7\r\n");
    VemoProcess vemo(Args({"serve", "--articles", Table()}));
    ASSERT_TRUE(WaitSignedOn());
    emulator->typeKeys(1, "12345I");
    ASSERT_TRUE(WaitForJournal("sale register=1", 1)) << Journal();
    vemo.Signal(SIGTERM);
    const auto run = vemo.Wait(30s);
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_TRUE(Contains(run.err, "register 2: port did not open: /dev/ttyNOSUCHPORT7: no such "
                                  "port (tried again)"))
        << run.err;
}

} // namespace

namespace {

// The service's start and stop are on record, with the files it was told to
// use instead of those "Default.txt" names.
TEST_F(VemoServe, StartAndStopAreInTheAuditLogWithTheFilesGiven) {
    VemoProcess vemo(Args({"serve", "--articles", Table()}));
    ASSERT_TRUE(WaitSignedOn());
    vemo.Signal(SIGTERM);
    ASSERT_EQ(vemo.Wait(30s).exitCode, 0);
    const std::string log = folder.Read("audit.log");
    const auto started = log.find("\"action\":\"serve\"");
    ASSERT_NE(started, std::string::npos) << log;
    EXPECT_NE(log.find("started; --articles " + Table()), std::string::npos) << log;
    EXPECT_NE(log.find("\"details\":\"stopped\"", started), std::string::npos) << log;
}

} // namespace
