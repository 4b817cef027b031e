// `vemo history` run as a script runs it, over a history file made here.
#include "TempFolder.h"
#include "VemoProcess.h"
#include "audit/AuditTrail.h"
#include "history/HistoryStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// SetUp stores three closings: registers 1 and 2 together, then register 1 alone, then register 2
// alone. Each register thus has closings 1 and 2, which the restore message and the closing
// numbers in the outputs below rely on.
class VemoHistory : public ::testing::Test {
  protected:
    void SetUp() override {
        // Open returns either the store or an error; the holds_alternative check comes before
        // std::get, which would throw otherwise.
        auto opened =
            HistoryStore::Open(folder.File("history.sqlite"), HistoryStore::Mode::Write, "shop-1");
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(opened));
        auto& store = *std::get<std::unique_ptr<HistoryStore>>(opened);
        Close(store, "2026-12-11 20:00", {1, 2}, "first\r\n");
        // A byte above 0x7F and a trailing blank line, so the reprint test can show the text comes
        // back byte for byte.
        Close(store, "2026-12-12 20:00", {1}, std::string("  CAF\xC8  1.50\r\n\r\n"));
        Close(store, "2026-12-12 21:00", {2}, "third\r\n");
    }

    // Each register's net is 1000*ecr+5 with one discount of 10. The listings print these as 10.05
    // and 20.05, with gross 10.15 and 20.15, that is net plus the discount.
    static void Close(HistoryStore& store, const char* stamp, std::vector<int> ecrs,
                      std::string text) {
        ArchivedReport report;
        std::tm local{};
        // tm is zero-filled so seconds are 0; tm_isdst -1 lets mktime decide daylight time for the
        // stamp, read as local time.
        local.tm_isdst = -1;
        ::strptime(stamp, "%Y-%m-%d %H:%M", &local);
        report.Time = std::mktime(&local);
        for (int ecr : ecrs) {
            EcrFigures figures;
            figures.Ecr = ecr;
            SalesTotals totals;
            totals.NetTotal = 1000 * ecr + 5;
            totals.DiscountAmount = 10;
            totals.DiscountCount = 1;
            figures.Totals = totals;
            report.Registers.push_back(figures);
        }
        report.Text = std::move(text);
        // On success ArchiveClosing yields the closing numbers it gave.
        ASSERT_TRUE(
            std::holds_alternative<std::vector<ClosingNumber>>(store.ArchiveClosing(report)));
    }

    VemoProcess::Outcome Vemo(std::vector<std::string> args) {
        args.insert(args.begin(), {"--data", folder.Path()});
        // No time limit is passed, so VemoProcess::Run's default applies.
        return VemoProcess::Run(args);
    }

    TempFolder folder;
};

// A station restored from a backup is told, at the restore, which closing
// numbers come next and that those given after the backup repeat unless
// the chain's server is asked first; it keeps the station's identity, and
// the file starts a new incarnation when the station first opens it.
TEST_F(VemoHistory, ARestoreSaysWhichClosingNumbersComeNext) {
    TempFolder backups, restored;
    // The backup is of the fixture folder, which holds the three closings.
    auto backup = Vemo({"backup", "--to", backups.Path()});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    const std::string archive = backup.out.substr(0, backup.out.find('\n'));
    const auto run = VemoProcess::Run({"--data", restored.Path(), "restore", archive});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Both registers have used closings 1 and 2, so the next for each is 3.
    EXPECT_NE(run.err.find("vemo: the restored history numbers the next closings register 1 "
                           "from 3, register 2 from 3. Closings made after the backup was taken "
                           "had these numbers already"),
              std::string::npos)
        << run.err;
    auto opened =
        HistoryStore::Open(restored.File("history.sqlite"), HistoryStore::Mode::Write, "other");
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(opened));
    const auto& store = *std::get<std::unique_ptr<HistoryStore>>(opened);
    EXPECT_EQ(store.StationName(), "shop-1");
    // Both folders hold the same station id, matching the store's.
    EXPECT_EQ(restored.Read(HistoryStore::StationIdFile), store.StationId() + "\n");
    EXPECT_EQ(folder.Read(HistoryStore::StationIdFile), store.StationId() + "\n");
    // Two incarnation bases: the first open after the restore starts a second incarnation.
    EXPECT_EQ(store.IncarnationBases().size(), 2u);
}

// A sync or a question may run as another user, who may read the station's
// folder but not write it: the station's file is read there (never the
// current directory's), also once the station has closed it.
TEST_F(VemoHistory, AnotherUserReadsAFolderItMayNotWrite) {
    // Switching user needs root and the setpriv tool; otherwise the test is skipped.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run vemo as another user";
    if (std::system("command -v setpriv >/dev/null") != 0) GTEST_SKIP() << "no setpriv";
    ::chmod(folder.Path().c_str(), 0755);
    TempFolder answers;
    ::chmod(answers.Path().c_str(), 0777);
    // "cd /" makes the current directory differ from the station folder, and uid/gid 65534 is a
    // user other than the folder's owner.
    const std::string command = "cd / && setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                std::string(VEMO_BINARY) + " --data " + folder.Path() +
                                " history closings --from 2026-12-01 --to 2026-12-31 --format "
                                "csv >" +
                                answers.File("out") + " 2>" + answers.File("err");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << answers.Read("err");
    const std::string out = answers.Read("out");
    // A header plus four rows: registers 1 and 2 from the first closing, plus one more closing
    // each.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 5) << out;
    // Station, register 1, closing 1.
    EXPECT_NE(out.find("shop-1,1,1,"), std::string::npos) << out;
}

// A closing of register 1 whose report also shows register 2, withdrawn from
// that zero: the reprint is the saved text, and says that register 2's
// figures there belong to a later closing of register 2.
TEST_F(VemoHistory, AReprintSaysWhichRegistersItsZeroDidNotClose) {
    {
        auto opened =
            HistoryStore::Open(folder.File("history.sqlite"), HistoryStore::Mode::Write, "shop-1");
        // Not checked: std::get throws if the open failed.
        auto& store = *std::get<std::unique_ptr<HistoryStore>>(opened);
        ArchivedReport report;
        report.Time = std::time(nullptr);
        for (int ecr : {1, 2, 3}) {
            EcrFigures figures;
            figures.Ecr = ecr;
            figures.Totals = SalesTotals{};
            report.Registers.push_back(figures);
        }
        report.Text = "both\r\n";
        // The report covers registers 1 to 3. Register 1 is zeroed, giving it closing 3 after the
        // fixture's 1 and 2, and registers 2 and 3 are withdrawn from that zero.
        const int64_t seq = std::get<int64_t>(store.ArchiveReport(report));
        ASSERT_EQ(store.ArchiveClosingDue(seq, {1, 2, 3}), std::nullopt);
        ASSERT_TRUE(std::holds_alternative<int64_t>(store.ArchiveZeroed(seq, 1)));
        ASSERT_EQ(store.ArchiveWithdrawn(seq, 2), std::nullopt);
        ASSERT_EQ(store.ArchiveWithdrawn(seq, 3), std::nullopt);
    }
    const auto outcome = Vemo({"history", "closing", "3", "--ecr", "1"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // The saved text goes to stdout unchanged and the notice goes to stderr.
    EXPECT_EQ(outcome.out, "both\r\n");
    EXPECT_EQ(outcome.err, "vemo: the saved report also shows register 2, 3, which this zero did "
                           "not close: those figures belong to a later closing of that register\n");
    // Where every register was closed, nothing is said.
    EXPECT_EQ(Vemo({"history", "closing", "1", "--ecr", "1"}).err, "");
}

// A server that takes the connection and never answers: the sync gives up
// after its connection time-out (by default, or as the URL sets it) with
// exit 1, rather than waiting for ever.
TEST_F(VemoHistory, ASilentServerIsGivenUpOn) {
    // The socket listens but never accepts. The kernel completes the TCP handshake from the
    // backlog, so the client connects and then hears nothing.
    const int listening = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listening, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 is left in the zeroed address, so the kernel picks one; getsockname reads it back.
    ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listening, 8), 0);
    socklen_t length = sizeof address;
    ::getsockname(listening, reinterpret_cast<sockaddr*>(&address), &length);
    const std::string server =
        "postgresql://vemo@127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/shop";
    for (const auto& [url, within] :
         {std::pair{server + "?connect_timeout=2", std::chrono::seconds(8)},
          std::pair{server, std::chrono::seconds(30)}}) {
        const auto started = std::chrono::steady_clock::now();
        const auto outcome = VemoProcess::Run({"--data", folder.Path(), "sync", "--to", url},
                                              std::chrono::seconds(60));
        // The run limit is 60 seconds, so an exit that was not timed out means vemo gave up by
        // itself.
        EXPECT_FALSE(outcome.timedOut) << url;
        EXPECT_EQ(outcome.exitCode, 1) << url;
        EXPECT_NE(outcome.err.find("the server did not take the connection"), std::string::npos)
            << outcome.err;
        EXPECT_LT(std::chrono::steady_clock::now() - started, within) << url;
    }
    ::close(listening);
}

TEST_F(VemoHistory, TotalsAsCsvOneRowPerRegisterAndDay) {
    const auto outcome = Vemo({"history", "totals", "--from", "2026-12-11", "--to", "2026-12-12",
                               "--by", "day", "--ecr", "1,2", "--format", "csv"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out,
              "station,ecr,period,gross,net,discount_count,discounts,markup_count,markups,"
              "void_count,voids,refund_count,refunds,loan,pickup,cash_count,cash\r\n"
              "shop-1,1,2026-12-11,10.15,10.05,1,0.10,0,0.00,0,0.00,0,0.00,0.00,0.00,0,0.00\r\n"
              "shop-1,2,2026-12-11,20.15,20.05,1,0.10,0,0.00,0,0.00,0,0.00,0.00,0.00,0,0.00\r\n"
              "shop-1,1,2026-12-12,10.15,10.05,1,0.10,0,0.00,0,0.00,0,0.00,0.00,0.00,0,0.00\r\n"
              "shop-1,2,2026-12-12,20.15,20.05,1,0.10,0,0.00,0,0.00,0,0.00,0.00,0.00,0,0.00\r\n");
}

TEST_F(VemoHistory, ClosingsAsJsonAndTheShopAsText) {
    auto outcome = Vemo(
        {"history", "closings", "--from", "2026-12-12", "--to", "2026-12-12", "--format", "json"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("{\"station\":\"shop-1\",\"ecr\":1,\"closing\":2,\"time\":"
                               "\"2026-12-12T20:00:00"),
              std::string::npos)
        << outcome.out;
    // The per-kind figures end with total 10.05 for register 1.
    EXPECT_NE(outcome.out.find("\"kind\":\"totals\",\"total\":10.05}"), std::string::npos);
    EXPECT_NE(outcome.out.find("\"ecr\":2,\"closing\":2,"), std::string::npos);

    // Without --by and --ecr there is one row for the whole period with an empty register column.
    // Gross is 10.15+10.15+20.15+20.15 = 60.60, net 60.20, and four discounts make 0.40.
    outcome = Vemo({"history", "totals", "--from", "2026-12-01", "--to", "2026-12-31"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out.substr(0, outcome.out.find('\n')),
              "station  ecr  period                 gross    net  discount_count  discounts  "
              "markup_count  markups  void_count  voids  refund_count  refunds  loan  pickup  "
              "cash_count  cash");
    EXPECT_NE(outcome.out.find(
                  "shop-1        2026-12-01/2026-12-31  60.60  60.20               4       0.40"),
              std::string::npos)
        << outcome.out;
}

TEST_F(VemoHistory, CompareAddsThePeriodBeforeInEachForm) {
    // Without --ecr both registers are summed: gross 10.15+20.15 = 30.30, net 30.10. The period
    // before holds the same figures, so change_net is 0.00 and its percentage 0.0.
    auto outcome = Vemo({"history", "totals", "--from", "2026-12-12", "--to", "2026-12-12",
                         "--compare", "--format", "csv"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out.substr(outcome.out.find("cash,prev_gross")),
              "cash,prev_gross,prev_net,prev_discount_count,prev_discounts,prev_markup_count,"
              "prev_markups,prev_void_count,prev_voids,prev_refund_count,prev_refunds,prev_loan,"
              "prev_pickup,prev_cash_count,prev_cash,change_net,change_net_pct\r\n"
              "shop-1,,2026-12-12,30.30,30.10,2,0.20,0,0.00,0,0.00,0,0.00,0.00,0.00,0,0.00,"
              "30.30,30.10,2,0.20,0,0.00,0,0.00,0,0.00,0.00,0.00,0,0.00,0.00,0.0\r\n")
        << outcome.out;
    outcome = Vemo({"history", "totals", "--from", "2026-12-12", "--to", "2026-12-12", "--by",
                    "day", "--ecr", "1", "--compare", "--format", "json"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("\"net\":10.05,"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("\"prev_net\":10.05,"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("\"change_net\":0.0,\"change_net_pct\":0.0}"), std::string::npos)
        << outcome.out;
}

TEST_F(VemoHistory, APeriodWithoutItsFirstDayIsItsLastDayAlone) {
    // Without --from only the --to day counts: a header plus registers 1 and 2 from the first
    // closing.
    const auto outcome = Vemo({"history", "closings", "--to", "2026-12-11", "--format", "csv"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 3) << outcome.out;
    EXPECT_EQ(outcome.out.find("2026-12-12"), std::string::npos) << outcome.out;
}

TEST_F(VemoHistory, AClosingIsReprintedByteForByte) {
    // Register 1's closing 2 is the second fixture closing, returned with its odd byte and blank
    // line intact.
    auto outcome = Vemo({"history", "closing", "2", "--ecr", "1"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_EQ(outcome.out, std::string("  CAF\xC8  1.50\r\n\r\n"));
    outcome = Vemo({"history", "closing", "3", "--ecr", "1"});
    EXPECT_EQ(outcome.exitCode, 1);
    // Register 1 has only closings 1 and 2, so closing 3 is not found, and that is exit 1 rather
    // than a usage error.
    EXPECT_EQ(outcome.err, "vemo: register 1 has no closing 3\n");
}

TEST_F(VemoHistory, ABadQuestionIsAUsageError) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"history"}, "history needs a KIND"},
        {{"history", "sales"}, "unknown KIND sales"},
        {{"history", "totals", "--from", "2026-02-30"}, "not a date: 2026-02-30"},
        {{"history", "totals", "--from", "2026-12-13", "--to", "2026-12-01"},
         "--from is after --to"},
        {{"history", "totals", "--by", "hour"}, "--by takes day, week, month or year"},
        {{"history", "totals", "--ecr", "1,9"}, "--ecr takes registers 1 to 8"},
        {{"history", "totals", "--ecr", "1,1"}, "--ecr takes registers 1 to 8"},
        {{"history", "totals", "--format", "xml"}, "--format takes text, csv or json"},
        {{"history", "totals", "--station", "north"}, "--station goes with a server"},
        {{"history", "totals", "--journal", "x"}, "--journal does not go with history totals"},
        {{"history", "closing", "1"}, "history closing needs one register"},
        {{"history", "closing", "0", "--ecr", "1"}, "not a closing number: 0"},
        {{"history", "totals", "--bottom", "3"}, "--bottom goes with articles"},
        {{"history", "articles", "--top", "3", "--bottom", "3"}, "--top or --bottom, not both"},
        {{"sync"}, "sync needs --to postgresql://"},
        {{"history", "closings", "--compare"}, "--compare does not go with closings"},
        {{"history", "totals", "--compare", "--compare"}, "--compare given twice"},
        {{"sync", "--to", "postgresql://", "--compare"}, "--compare does not go with sync"},
    };
    // Each case must exit 2, name its fault on stderr and print nothing on stdout; args.back()
    // identifies the case.
    for (const auto& [args, message] : cases) {
        const auto outcome = Vemo(args);
        EXPECT_EQ(outcome.exitCode, 2) << args.back();
        EXPECT_NE(outcome.err.find(message), std::string::npos) << outcome.err;
        EXPECT_TRUE(outcome.out.empty()) << outcome.out;
    }
}

TEST_F(VemoHistory, AFileThatIsNotAHistoryIsNamed) {
    // Content that is not a SQLite database, long enough to pass any check on header length.
    folder.Write("other.sqlite", "not a database at all, but long enough to have a header\n");
    const auto outcome = Vemo({"history", "totals", "--db", folder.File("other.sqlite")});
    // A file that is not a history exits 1, named by its path.
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.err,
              "vemo: " + folder.File("other.sqlite") + ": not a history file of this program\n");
}

// The audit log checked against the newest entry the sales history
// recorded when it archived a closing: a log cut short after it, or written
// anew without it, is found and named.
TEST_F(VemoHistory, AuditVerifyFindsALogCutShortAfterTheEntryTheHistoryRecorded) {
    std::string recorded;
    {
        // Three audit entries; the history archived next records the third as its newest entry, as
        // the verify output below confirms.
        AuditTrail trail(folder.Dir(), "window");
        for (const char* details : {"closing 1", "closing 2", "closing 3"})
            ASSERT_TRUE(trail.Record(AuditAction::Zero, "1", details));
        // The third entry's hash, which the cut log's error must quote.
        recorded = std::get<std::string>(trail.Log().NewestHash());
        auto opened =
            HistoryStore::Open(folder.File("history.sqlite"), HistoryStore::Mode::Write, "shop-1");
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<HistoryStore>>(opened));
        Close(*std::get<std::unique_ptr<HistoryStore>>(opened), "2026-12-13 20:00", {1}, "z\r\n");
    }
    const std::string whole = folder.Read("audit.log");
    auto outcome = Vemo({"audit", "verify"});
    // The whole log reaches the recorded entry, so verify succeeds and says so.
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("it reaches entry 3 that the sales history recorded on 20"),
              std::string::npos)
        << outcome.out;

    // Drops the last line as in the audit tests, leaving two entries.
    folder.Write("audit.log", whole.substr(0, whole.rfind('\n', whole.size() - 2) + 1));
    outcome = Vemo({"audit", "verify"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("cut short: it ends before entry 3 ("), std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("hash " + recorded + ") that the sales history recorded on"),
              std::string::npos)
        << outcome.err;
    EXPECT_NE(outcome.err.find("the log holds 2 entries"), std::string::npos) << outcome.err;

    // A chain made anew, as long, that does not hold the recorded entry.
    std::filesystem::remove(folder.File("audit.log"));
    {
        // A fresh chain of the same length, whose third entry differs from the recorded one, so
        // verify reports it as written anew rather than cut short.
        AuditTrail trail(folder.Dir(), "vemo");
        for (const char* details : {"a", "b", "c"})
            ASSERT_TRUE(trail.Record(AuditAction::Zero, "1", details));
    }
    outcome = Vemo({"audit", "verify"});
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("written anew: it lacks entry 3"), std::string::npos) << outcome.err;
}

} // namespace
