// `vemo report` against emulated registers: the counters of the registers
// read add up, --out writes what Save writes, --zero clears only those read.
#include "CsvRows.h"
#include "ShopRegister.h"
#include "VemoFixture.h"
#include "audit/AuditTrail.h"

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <thread>

namespace {

using vemo::sim::RegisterMemory;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A register with a day of sales: PLU 1, department 1, cash, cashier 2, all
// told apart by `scale`.
RegisterMemory SellingRegister(const std::string& name, int salt, int scale) {
    RegisterMemory m = ShopRegister(name, salt, 100);
    m.plus[0].soldAmount = 1000 * scale;
    m.plus[0].soldQuantity = 1000 * scale;
    m.departments[0].soldAmount = 300 * scale;
    m.departments[0].itemsSold = static_cast<uint32_t>(scale);
    m.totals.cashAmount = 1111 * scale;
    m.totals.cashCount = static_cast<int16_t>(scale);
    m.totals.dailyNetTotal = 1111 * scale;
    m.totals.hourReceipts[9] = scale;
    m.totals.hourAmount[9] = 1111 * scale;
    m.cashiers[1].gross = 1000 * scale;
    m.cashiers[1].net = 1000 * scale;
    m.cashiers[1].cash = 1000 * scale;
    return m;
}

// The cell of the row whose first cell is `key`, in the column headed `column`.
std::string Cell(const std::string& csv, const std::string& key, const std::string& column) {
    const auto rows = CsvTable(csv);
    if (rows.empty()) return "(no rows)";
    const auto& header = rows.front();
    const auto at = std::find(header.begin(), header.end(), column);
    if (at == header.end()) return "(no column " + column + ")";
    for (const auto& row : rows)
        if (!row.empty() && row.front() == key && row.size() == header.size())
            return row[static_cast<std::size_t>(at - header.begin())];
    return "(no row " + key + ")";
}

bool Eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class VemoReport : public VemoFixture {};

TEST_F(VemoReport, EachKindAddsTheCountersOfTheRegistersRead) {
    StartRegisters({SellingRegister("TILL ONE", 0, 1), SellingRegister("TILL TWO", 1, 2),
                    SellingRegister("TILL THREE", 0, 4)});
    const struct {
        const char* kind;
        std::string key;
        std::string column;
        std::string sum; // registers 1 and 2: scale 1 + 2
    } cases[] = {
        {"totals", "Cash", "Amount", "33.33"},
        {"totals", "Daily Net Total", "Amount", "33.33"},
        // The register keeps a priced PLU's amount as price times quantity:
        // 0.10 × 1 + 0.11 × 2.
        {"plu", "1", "Sold Qty", "3.000"},
        {"plu", "1", "Sold Amount", "0.32"},
        {"departments", "1", "Sold Amount", "9.00"},
        {"cashiers", "2", "Gross", "30.00"},
    };
    for (const auto& c : cases) {
        const auto run = Vemo({"report", c.kind, "--ecr", "1,2", "--format", "csv"});
        ASSERT_EQ(run.exitCode, 0) << c.kind << "\n" << Printed(run);
        EXPECT_EQ(Cell(run.out, c.key, c.column), c.sum) << c.kind << "\n" << run.out;
    }
    // Without --format the lines themselves, with LF ends.
    const auto text = Vemo({"report", "totals", "--ecr", "1,2"});
    ASSERT_EQ(text.exitCode, 0) << Printed(text);
    EXPECT_EQ(text.out.rfind("      T O T A L S   S A L E S   ", 0), 0U) << text.out;
    EXPECT_FALSE(Contains(text.out, "\r"));
    EXPECT_TRUE(Contains(text.out, "\n Contributing  ECR : 1=TILL ONE")) << text.out;
}

TEST_F(VemoReport, ZeroClearsOnlyTheRegistersReadAndOnlyAfterTheFileIsWritten) {
    StartRegisters({SellingRegister("TILL ONE", 0, 1), SellingRegister("TILL TWO", 1, 2),
                    SellingRegister("TILL THREE", 0, 4)});
    // Not confirmed: saved, nothing zeroed.
    const auto declined =
        Vemo({"report", "plu", "--ecr", "1,2", "--out", folder.File("day.txt"), "--zero"});
    EXPECT_EQ(declined.exitCode, 1) << Printed(declined);
    EXPECT_TRUE(Contains(declined.err, "Not zeroed")) << declined.err;
    EXPECT_EQ(emulator->memory(1).plus[0].soldQuantity, 1000);

    const auto run =
        Vemo({"report", "plu", "--ecr", "1,2", "--out", folder.File("day.txt"), "--zero", "--yes"});
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_TRUE(Contains(run.out, "Saved " + folder.File("day.txt"))) << run.out;
    const std::string saved = folder.Read("day.txt");
    EXPECT_EQ(saved.rfind("      P L U   R E P O R T   ", 0), 0U);
    EXPECT_TRUE(Contains(saved, "\r\n"));
    // vemo has sent both; the registers take a moment to act on what came.
    EXPECT_TRUE(Eventually([&] { return emulator->memory(1).plus[0].soldQuantity == 0; }));
    EXPECT_TRUE(Eventually([&] { return emulator->memory(2).plus[0].soldQuantity == 0; }));
    EXPECT_EQ(emulator->memory(3).plus[0].soldQuantity, 4000);
    // The other counters are not the PLU report's to clear.
    EXPECT_EQ(emulator->memory(1).departments[0].soldAmount, 300);
}

// Five cashiers at work: the zero message is three lines, each of which the
// register asks for with its CR once it has taken the one before.
RegisterMemory FiveCashiersAtWork() {
    RegisterMemory m = SellingRegister("TILL ONE", 0, 1);
    for (std::size_t c = 0; c < 5; ++c) {
        m.cashiers[c].gross = 1000 * static_cast<int64_t>(c + 1);
        m.cashiers[c].cash = m.cashiers[c].gross;
    }
    return m;
}

TEST_F(VemoReport, ZeroedIsSaidOnlyOnceTheRegisterHasTakenTheWholeMessage) {
    StartRegisters({FiveCashiersAtWork()});
    const auto run = Vemo(
        {"report", "cashiers", "--ecr", "1", "--out", folder.File("day.txt"), "--zero", "--yes"});
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_TRUE(Contains(run.out, "Zeroed ECR : 1.")) << run.out;
    // Taken means carried out: nothing is left for the register to do.
    const RegisterMemory after = emulator->memory(1);
    for (std::size_t c = 0; c < 5; ++c)
        EXPECT_EQ(after.cashiers[c].gross, 0) << "cashier " << c + 1;
}

TEST_F(VemoReport, AZeroTheRegisterDoesNotTakeFailsAndNamesTheRegister) {
    StartRegisters({FiveCashiersAtWork()});
    // Switched off as the first line of the zero message reaches it.
    emulator->fallSilentAtLine(1, "K1=505=");
    const auto run = Vemo(
        {"report", "cashiers", "--ecr", "1", "--out", folder.File("day.txt"), "--zero", "--yes"});
    EXPECT_EQ(run.exitCode, 1) << Printed(run);
    EXPECT_TRUE(Contains(run.err, "Not zeroed ECR : 1.")) << run.err;
    EXPECT_FALSE(Contains(run.out, "Zeroed")) << run.out;
    EXPECT_EQ(emulator->memory(1).cashiers[4].gross, 5000);
}

TEST_F(VemoReport, ZeroWithoutOutReadsNothing) {
    StartRegisters({SellingRegister("TILL ONE", 0, 1)});
    const auto run = Vemo({"report", "totals", "--ecr", "1", "--zero", "--yes"});
    EXPECT_EQ(run.exitCode, 2) << Printed(run);
    EXPECT_TRUE(Contains(run.err, "--zero needs --out FILE")) << run.err;
    EXPECT_TRUE(emulator->status(1).dumpsSent.empty());
    EXPECT_EQ(emulator->memory(1).totals.cashAmount, 1111);
}

} // namespace

// Every zeroing is a closing in the station's sales history, numbered per
// register without gaps, its figures the register's own, its text the file
// as saved; a history that cannot take it zeroes nothing.
TEST_F(VemoReport, AZeroedReportIsAClosingOfEachRegisterInTheHistory) {
    StartRegisters({SellingRegister("TILL ONE", 0, 1), SellingRegister("TILL TWO", 1, 2)});
    for (const char* day : {"day1.txt", "day2.txt"}) {
        const auto run = Vemo(
            {"report", "totals", "--ecr", "1,2", "--out", folder.File(day), "--zero", "--yes"});
        ASSERT_EQ(run.exitCode, 0) << Printed(run);
    }
    // A report saved and not zeroed is no closing.
    ASSERT_EQ(Vemo({"report", "totals", "--ecr", "1", "--out", folder.File("day3.txt")}).exitCode,
              0);
    const auto closings = Vemo({"history", "closings", "--format", "csv"});
    ASSERT_EQ(closings.exitCode, 0) << Printed(closings);
    const auto rows = CsvTable(closings.out);
    ASSERT_EQ(rows.size(), 5U) << closings.out;
    std::vector<std::string> seen;
    for (std::size_t n = 1; n < rows.size(); ++n)
        seen.push_back(rows[n][1] + "/" + rows[n][2] + "/" + rows[n][4] + "/" + rows[n][5]);
    // The first closing holds each register's own day; the second, after the
    // zero, nothing.
    EXPECT_EQ(seen, (std::vector<std::string>{"1/1/totals/11.11", "1/2/totals/0.00",
                                              "2/1/totals/22.22", "2/2/totals/0.00"}))
        << closings.out;
    const auto reprint = Vemo({"history", "closing", "1", "--ecr", "2"});
    ASSERT_EQ(reprint.exitCode, 0) << Printed(reprint);
    EXPECT_EQ(reprint.out, folder.Read("day1.txt"));
    // The day's first closing was backed up, the second not again.
    int archives = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.File("backups")))
        archives += entry.path().extension() == ".tar" ? 1 : 0;
    EXPECT_EQ(archives, 1);
}

TEST_F(VemoReport, AHistoryThatCannotTakeTheClosingZeroesNothing) {
    StartRegisters({SellingRegister("TILL ONE", 0, 1)});
    folder.Write("history.sqlite", "not a history at all, just text that is long enough");
    const auto run = Vemo(
        {"report", "totals", "--ecr", "1", "--out", folder.File("day.txt"), "--zero", "--yes"});
    EXPECT_EQ(run.exitCode, 1) << Printed(run);
    EXPECT_TRUE(Contains(run.err, "history.sqlite")) << run.err;
    EXPECT_FALSE(Contains(run.out, "Zeroed")) << run.out;
    EXPECT_FALSE(folder.Read("day.txt").empty()) << "the report is saved all the same";
    EXPECT_EQ(emulator->memory(1).totals.cashAmount, 1111);
    // And the log says why the register was not zeroed.
    EXPECT_TRUE(
        Contains(folder.Read("audit.log"), "not zeroed: the sales history did not take the report"))
        << folder.Read("audit.log");
}

// The history marks the log's newest entry when it numbers a closing: the
// zero's own entry, so that cutting the log back to before the zero is
// found.
TEST_F(VemoReport, ALogCutBackToBeforeAZeroDoesNotVerify) {
    StartRegisters({SellingRegister("TILL ONE", 0, 1)});
    const auto run = Vemo(
        {"report", "totals", "--ecr", "1", "--out", folder.File("day.txt"), "--zero", "--yes"});
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    const std::string log = folder.Read("audit.log");
    const auto zero = log.find("\"action\":\"zero\"");
    ASSERT_NE(zero, std::string::npos) << log;
    folder.Write("audit.log", log.substr(0, log.rfind('\n', zero) + 1));
    const auto verify = Vemo({"audit", "verify"});
    EXPECT_EQ(verify.exitCode, 1) << Printed(verify);
    EXPECT_TRUE(Contains(verify.err, "cut short")) << verify.err;
}

// A log written anew, chain and all, lacks the zeroes the history's closings
// were: verify counts them and says which registers lack some.
TEST_F(VemoReport, VerifyFindsClosingsWhoseZeroIsNotInTheLog) {
    StartRegisters({SellingRegister("TILL ONE", 0, 1)});
    const auto run = Vemo(
        {"report", "totals", "--ecr", "1", "--out", folder.File("day.txt"), "--zero", "--yes"});
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    ASSERT_EQ(Vemo({"audit", "verify"}).exitCode, 0);
    // The log rewritten without its zero entries, hashes made anew.
    const std::string log = folder.Read("audit.log");
    folder.Write("audit.log", "");
    {
        AuditTrail anew(folder.Dir(), "vemo");
        std::size_t at = 0;
        while (at < log.size()) {
            const std::size_t end = log.find('\n', at);
            const auto entry = AuditEntry::Parse(std::string_view(log).substr(at, end - at));
            at = end + 1;
            if (entry && entry->Action != "zero" && entry->Action != "serve")
                anew.Record(entry->Action, entry->Ecr, entry->Details);
        }
    }
    // The history's mark of the log's newest entry taken out as well.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(folder.File("history.sqlite").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "DELETE FROM audit_mark", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    const auto verify = Vemo({"audit", "verify"});
    EXPECT_TRUE(Contains(verify.err, "register 1: 1 closing in the sales history, 0 zero entries"))
        << verify.err;
}
