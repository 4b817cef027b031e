// `vemo program`: a data file read from one register programmed into
// others, run as a script would run it.
#include "MemoryDifference.h"
#include "ShopRegister.h"
#include "VemoFixture.h"

namespace {

using namespace std::chrono_literals;
using vemo::sim::RegisterMemory;
using vemo::sim::RegisterStatus;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// True only when one of the lines the register received matches the whole of line, not just a part
// of it.
bool Heard(const RegisterStatus& status, const std::string& line) {
    return std::find(status.linesReceived.begin(), status.linesReceived.end(), line) !=
           status.linesReceived.end();
}

class VemoProgram : public VemoFixture {
  protected:
    // Register 1's data in shop.dat, by `vemo read all`.
    void ReadFirstRegister() {
        // A failed assertion here returns from this helper only, and the calling test goes on.
        const auto read = Vemo({"read", "all", "--ecr", "1", "--out", folder.File("shop.dat")});
        ASSERT_EQ(read.exitCode, 0) << Printed(read);
    }
};

TEST_F(VemoProgram, AllDataReadFromOneRegisterMakesAnotherTheSame) {
    // The second register differs in every table, but only in some PLUs:
    // with sales in its memory the station reads its PLUs back and sends
    // only what differs (sending all 1500 would take minutes).
    const RegisterMemory first = ShopRegister("TILL ONE", 0);
    RegisterMemory second = ShopRegister("TILL TWO", 1);
    second.plus = first.plus;
    // Every 97th PLU is changed: with 1500 PLUs that is indices 0, 97, …, 1455, sixteen in all, so
    // most PLUs already match and only these need sending.
    for (std::size_t i = 0; i < second.plus.size(); i += 97) {
        second.plus[i].description = "OLD" + std::to_string(i);
        second.plus[i].price += 5;
        // Departments cycle within 0 to 7: department 7 becomes 0 and department 3 becomes 4.
        second.plus[i].department = (second.plus[i].department + 1) % 8;
        // The suffix is 100 plus i modulo 900: PLU 97 gets 4000000000197 and PLU 970 gets
        // 4000000000170.
        second.plus[i].barCode = "4000000000" + std::to_string(100 + i % 900);
    }
    // The totals differ as well, so the whole-memory difference cannot be empty even where the
    // tables match.
    second.totals.dailyNetTotal = 123456;
    StartRegisters({first, second});
    ReadFirstRegister();
    // Both differences must be non-empty first, or the equality checked after programming would
    // prove nothing.
    ASSERT_NE(MemoryDifference::Plus(emulator->memory(2), emulator->memory(1)), "");
    ASSERT_NE(MemoryDifference::AllData(emulator->memory(2), emulator->memory(1)), "");

    // Register 2 is signed on again so that the new station need not wait for its next sign of
    // life.
    emulator->signOn(2);
    const auto run = Vemo({"program", "all", "--ecr", "2", "--in", folder.File("shop.dat")});
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    // Standard output holds only the completion line; the warning and progress go to standard
    // error.
    EXPECT_EQ(run.out, "PROG Completed\n");
    EXPECT_TRUE(Contains(run.err, "Be shure that ECR's have been zeroed!")) << run.err;
    EXPECT_TRUE(Contains(run.err, "Verifying PLU")) << run.err;
    EXPECT_EQ(MemoryDifference::AllData(emulator->memory(2), emulator->memory(1)), "");
    // Nothing went to the register that was not named.
    EXPECT_FALSE(emulator->status(1).programmingSession);
}

TEST_F(VemoProgram, ARegisterThatFailsIsNamedAndTheOthersAreProgrammed) {
    StartRegisters(
        {ShopRegister("TILL ONE", 0), ShopRegister("TILL TWO", 1), ShopRegister("TILL THREE", 1)});
    ReadFirstRegister();
    emulator->signOn(2);
    emulator->signOn(3);
    // Started without waiting, so the test can act on register 3 while the program runs.
    VemoProcess vemo(
        Args({"program", "departments", "--ecr", "2,3", "--in", folder.File("shop.dat")}));
    // Register 3 refuses a line once programming has begun.
    ASSERT_TRUE(emulator->waitUntil(
        3, [](const RegisterStatus& s) { return s.programmingSession; }, 60s));
    emulator->refuseNext(3);
    const auto run = vemo.Wait(90s);
    // Exit code 1 means a register failed; the program still ran to its end for register 2.
    ASSERT_EQ(run.exitCode, 1) << Printed(run);
    EXPECT_TRUE(Contains(run.err, "Error on ECR : 3.")) << run.err;
    // Only the register that failed is named; a list that also held register 2 would be wrong.
    EXPECT_FALSE(Contains(run.err, "ECR : 2, 3.")) << run.err;
    EXPECT_EQ(MemoryDifference::Departments(emulator->memory(2), emulator->memory(1)), "");
    EXPECT_NE(MemoryDifference::Departments(emulator->memory(3), emulator->memory(1)), "");
}

TEST_F(VemoProgram, TheFiscalMemoryIsWrittenOnlyWithYes) {
    RegisterMemory fiscal = ShopRegister("TILL TWO", 1);
    fiscal.options.fiscal = true;
    StartRegisters({ShopRegister("TILL ONE", 0), fiscal});
    ReadFirstRegister();

    emulator->signOn(2);
    // Without --yes the answer to the fiscal question is No, so the program exits 1 before sending
    // anything.
    auto run = Vemo({"program", "header", "--ecr", "2", "--in", folder.File("shop.dat")});
    ASSERT_EQ(run.exitCode, 1) << Printed(run);
    EXPECT_TRUE(Contains(
        run.err, "Write on Fiscal Memory? No (answer Yes with --yes)\nNothing programmed\n"))
        << run.err;
    EXPECT_FALSE(emulator->status(2).programmingSession);
    // The header still holds register 2's own first line, which shows that nothing was written.
    EXPECT_EQ(emulator->memory(2).headerLines[0], "BHEADER LINE 1");

    // With the service code the fiscal lines 1 to 4 go too.
    emulator->signOn(2);
    run = Vemo({"program", "header", "--ecr", "2", "--in", folder.File("shop.dat"), "--yes",
                "--service-code", "73184"});
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_TRUE(Contains(run.err, "Write on Fiscal Memory? Yes")) << run.err;
    EXPECT_EQ(MemoryDifference::Header(emulator->memory(2), emulator->memory(1)), "");
}

TEST_F(VemoProgram, ThePasswordGoesIntoEverySectionHeader) {
    RegisterMemory locked = ShopRegister("TILL TWO", 1);
    locked.password = "1234";
    StartRegisters({ShopRegister("TILL ONE", 0), locked});
    ReadFirstRegister();
    emulator->signOn(2);
    const auto run = Vemo({"program", "departments", "--ecr", "2", "--in", folder.File("shop.dat"),
                           "--password", "1234"});
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    const RegisterStatus status = emulator->status(2);
    EXPECT_TRUE(Heard(status, "601=1234=")) << "department descriptions";
    EXPECT_TRUE(Heard(status, "602=1234=")) << "department prices";
    EXPECT_EQ(MemoryDifference::Departments(emulator->memory(2), emulator->memory(1)), "");
}

TEST_F(VemoProgram, ADataFileThatCannotBeReadStopsBeforeAnythingIsSent) {
    StartRegisters({ShopRegister("TILL ONE", 0, 100)});
    // Each case is a data file and the text its failure must print; the program must exit 2 before
    // any session opens.
    const struct {
        std::string content; // "" for no file at all
        std::string message;
    } cases[] = {
        {"", folder.File("shop.dat") + "  NOT EXISTING !"},
        {"RevX 4 0 0 0 0 05 1 0 8 100 18 5 10 0 0\r\nH1\r\nH2\r\nH3\r\nH4\r\nforty\r\n",
         folder.File("shop.dat") + ", line 6: "},
    };
    for (const auto& c : cases) {
        // Removing the file each round makes the first case truly have no file, whatever the run
        // before left.
        std::filesystem::remove(folder.File("shop.dat"));
        if (!c.content.empty()) folder.Write("shop.dat", c.content);
        // Register 1 is signed on again for each case after the first, as the case before ended
        // its station.
        if (&c != &cases[0]) emulator->signOn(1);
        const auto run = Vemo({"program", "all", "--ecr", "1", "--in", folder.File("shop.dat")});
        // Exit code 2 marks a bad data file, apart from the 1 a failing register gives.
        EXPECT_EQ(run.exitCode, 2) << Printed(run);
        EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
        EXPECT_FALSE(emulator->status(1).programmingSession);
    }
}

} // namespace
