// `vemo backup` while `vemo serve` sells over emulated registers: the
// running station copies the table between two bookings, so the restored
// table is the table as it stood after some booking and before the next.
#include "DbfBuilder.h"
#include "ShopRegister.h"
#include "VemoFixture.h"

#include "articles/ArticleFields.h"

#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;
using vemo::sim::RegisterStatus;

constexpr int Sales = 200;
const char* const Codes[] = {"12345", "23456", "34567"};

class VemoServeBackup : public VemoFixture {
  protected:
    void SetUp() override {
        folder.Write("articles.dbf",
                     BuildArticleDbf({{.code = Codes[0], .name = "MILK", .price = "150"},
                                      {.code = Codes[1], .name = "BREAD", .price = "220"},
                                      {.code = Codes[2], .name = "EGGS", .price = "310"}}));
        // The table "Default.txt" names: the one serve sells from and backup takes.
        folder.Write("Default.txt", "RevX 9 0 255 0 0 05 1 1 99 2000 24 5 20 0 0\r\n" +
                                        folder.Dir() + "\r\narticles.dbf\r\n");
        StartRegisters({ShopRegister("TILL ONE", 0, 100)});
    }
    std::size_t Booked() const {
        const std::string journal = folder.Read("articles.dbf.journal");
        std::size_t count = 0;
        for (std::size_t at = journal.find("sale register="); at != std::string::npos;
             at = journal.find("sale register=", at + 1))
            ++count;
        return count;
    }
    bool WaitBooked(std::size_t count) const {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (Booked() < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(2ms);
        return Booked() >= count;
    }
};

TEST_F(VemoServeBackup, TheRestoredTableIsTheTableBetweenTwoBookings) {
    VemoProcess serve(Args({"serve"}));
    ASSERT_TRUE(emulator->waitUntil(
        1, [](const RegisterStatus& s) { return s.signedOn && s.idle; }, 30s));
    TempFolder backups;
    std::unique_ptr<VemoProcess> backup;
    for (int sale = 1; sale <= Sales; ++sale) {
        if (sale == Sales / 4)
            backup = std::make_unique<VemoProcess>(Args({"backup", "--to", backups.Path()}));
        emulator->typeKeys(1, std::string(Codes[sale % 3]) + "I");
        ASSERT_TRUE(WaitBooked(static_cast<std::size_t>(sale))) << "sale " << sale;
    }
    const auto backupRun = backup->Wait(30s);
    serve.Signal(SIGTERM);
    const auto serveRun = serve.Wait(30s);
    ASSERT_EQ(serveRun.exitCode, 0) << Printed(serveRun);
    ASSERT_EQ(backupRun.exitCode, 0) << Printed(backupRun);
    EXPECT_NE(backupRun.err.find("asking it for the backup"), std::string::npos) << backupRun.err;
    const std::string archive = backupRun.out.substr(0, backupRun.out.find('\n'));

    TempFolder restored;
    const auto restoreRun = VemoProcess::Run({"--data", restored.Path(), "restore", archive}, 30s);
    ASSERT_EQ(restoreRun.exitCode, 0) << Printed(restoreRun);
    const std::string table = restored.Read("articles/articles.dbf");

    // The sales in the order they were booked, as serve printed them.
    std::vector<std::string> booked;
    std::istringstream lines(serveRun.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("sale\t1\t", 0) == 0) booked.push_back(line.substr(7, 5));
    ASSERT_EQ(booked.size(), static_cast<std::size_t>(Sales));
    // Some k: each row's SOLD_QTY counts its code among the first k sales.
    std::map<std::string, int> counts;
    std::optional<int> instant;
    for (int k = 0; k <= Sales && !instant; ++k) {
        if (k > 0) ++counts[booked[static_cast<std::size_t>(k - 1)]];
        bool all = true;
        for (uint32_t row = 0; row < 3; ++row)
            all = all && FieldOnDisk(table, row, SoldQtyField) ==
                             std::to_string(counts[Codes[row]]) + ".000";
        if (all) instant = k;
    }
    ASSERT_TRUE(instant) << "the restored table matches no instant between two bookings";
    EXPECT_GE(*instant, Sales / 4 - 1) << "taken while the sales went on";
    EXPECT_LT(*instant, Sales);
    // The journal came with it, copied at the same instant: it holds those
    // bookings and no more.
    const std::string journal = restored.Read("articles/articles.dbf.journal");
    std::size_t journalSales = 0;
    for (std::size_t at = journal.find("sale register="); at != std::string::npos;
         at = journal.find("sale register=", at + 1))
        ++journalSales;
    EXPECT_EQ(journalSales, static_cast<std::size_t>(*instant));
}

// The service's layout: the table outside DIR/articles/. A restore into the
// folder is refused while the station runs there, and once it is stopped,
// over the sales made since the backup, unless forced; then what it
// replaced is kept aside and the log says what.
TEST_F(VemoServeBackup, ARestoreNeitherRunsUnderAStationNorLosesNewerSales) {
    const auto sell = [&](std::size_t booked) {
        emulator->typeKeys(1, std::string(Codes[0]) + "I");
        ASSERT_TRUE(WaitBooked(booked));
    };
    {
        VemoProcess serve(Args({"serve"}));
        ASSERT_TRUE(emulator->waitUntil(
            1, [](const RegisterStatus& s) { return s.signedOn && s.idle; }, 30s));
        sell(1);
        serve.Signal(SIGTERM);
        ASSERT_EQ(serve.Wait(30s).exitCode, 0);
    }
    TempFolder backups;
    const auto taken = Vemo({"backup", "--to", backups.Path()}, 30s);
    ASSERT_EQ(taken.exitCode, 0) << Printed(taken);
    const std::string archive = taken.out.substr(0, taken.out.find('\n'));
    std::this_thread::sleep_for(1100ms);

    VemoProcess serve(Args({"serve"}));
    // The sign-on is over; the next sale is one the archive does not have.
    std::this_thread::sleep_for(500ms);
    sell(2);
    const auto underStation = Vemo({"restore", archive, "--force"}, 30s);
    EXPECT_EQ(underStation.exitCode, 1) << Printed(underStation);
    EXPECT_NE(underStation.err.find("a station is running on this folder"), std::string::npos)
        << underStation.err;
    serve.Signal(SIGTERM);
    ASSERT_EQ(serve.Wait(30s).exitCode, 0);
    const std::string history = folder.Read("history.sqlite");

    const auto newer = Vemo({"restore", archive}, 30s);
    EXPECT_EQ(newer.exitCode, 1) << Printed(newer);
    EXPECT_NE(newer.err.find(": holds data newer than the archive's"), std::string::npos)
        << newer.err;
    EXPECT_EQ(folder.Read("history.sqlite"), history);

    const auto forced = Vemo({"restore", archive, "--force"}, 30s);
    ASSERT_EQ(forced.exitCode, 0) << Printed(forced);
    const auto kept = forced.err.find("replaced history.sqlite (kept in " + folder.Dir());
    ASSERT_NE(kept, std::string::npos) << forced.err;
    // "replaced history.sqlite (kept in DIR/replaced-YYYYMMDD-HHMMSS/)"
    const auto from = forced.err.find("kept in ", kept) + 8;
    const std::string aside = forced.err.substr(from, forced.err.find(')', from) - from);
    std::ifstream keptFile(aside + "history.sqlite", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(keptFile), {}), history);
    const std::string log = folder.Read("audit.log");
    EXPECT_NE(log.find("\"action\":\"restore\""), std::string::npos) << log;
    EXPECT_NE(log.find("replaced "), std::string::npos) << log;
    // The table the station sold from is where it was, with its sale.
    EXPECT_EQ(FieldOnDisk(folder.Read("articles.dbf"), 0, SoldQtyField), "2.000");
}

// `vemo backup --to` is carried out by the running station, which may be a
// service of another user, with a /tmp of its own: a folder it cannot write
// is refused before it takes the request on, with the reason.
TEST_F(VemoServeBackup, AFolderTheStationCannotWriteIsRefusedWithTheReason) {
    VemoProcess serve(Args({"serve"}));
    ASSERT_TRUE(emulator->waitUntil(
        1, [](const RegisterStatus& s) { return s.signedOn && s.idle; }, 30s));
    TempFolder there;
    there.Write("blocked", "a file where the folder should be");
    const auto refused = Vemo({"backup", "--to", there.File("blocked/sub")}, 30s);
    EXPECT_EQ(refused.exitCode, 1) << Printed(refused);
    EXPECT_NE(refused.err.find("the station (user "), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("cannot write there"), std::string::npos) << refused.err;
    serve.Signal(SIGTERM);
    EXPECT_EQ(serve.Wait(30s).exitCode, 0);
}

} // namespace
