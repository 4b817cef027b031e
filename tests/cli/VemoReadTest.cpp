// `vemo status` and `vemo read` against emulated registers, run as a script
// would run them.
#include "ShopRegister.h"
#include "VemoFixture.h"

#include "files/DataFileReader.h"
#include "image/EcrConfigImage.h"

#include <csignal>

namespace {

using namespace std::chrono_literals;
using vemo::sim::RegisterMemory;
using vemo::sim::RegisterStatus;

// Cuts text to width and then fills it with spaces, so Padded("ACASH 20", 10) gives "ACASH 20"
// followed by two spaces, the fixed width in which the data file holds the field.
std::string Padded(const std::string& text, std::size_t width) {
    std::string padded = text.substr(0, width);
    padded.resize(width, ' ');
    return padded;
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class VemoRead : public VemoFixture {};

TEST_F(VemoRead, StatusListsEachRegisterWithItsIdentification) {
    StartRegisters({ShopRegister("TILL ONE", 0, 100), ShopRegister("TILL TWO", 1, 100)});
    const auto run = Vemo({"status"});
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    // One line per register, fields split by tabs: number, port path, state, name and two more
    // fields.
    EXPECT_EQ(run.out, "1\t" + emulator->slavePath(1) + "\ton line\tTILL ONE\t0B\t05\n" + "2\t" +
                           emulator->slavePath(2) + "\ton line\tTILL TWO\t0B\t05\n");
}

TEST_F(VemoRead, StatusNamesRegistersThatAreNotOnLine) {
    // Register 2 is switched off (silent, so it cannot be asked to sign on);
    // register 3's port does not exist.
    StartRegisters(std::vector<Setup>{{ShopRegister("TILL ONE", 0, 100), true},
                                      {ShopRegister("TILL TWO", 1, 100), false}});
    emulator->fallSilent(2);
    // A third port that cannot be opened is added to the list the program reads, with the list's
    // CR LF line end.
    folder.Write("Ports.txt", folder.Read("Ports.txt") + "9600 /dev/vemo-no-such-port\r\n");
    const auto started = std::chrono::steady_clock::now();
    const auto run = Vemo({"status", "--wait", "2"});
    // --wait 2 must bound the whole run, and 15 s leaves room for start-up.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 15s);
    ASSERT_EQ(run.exitCode, 1) << Printed(run);
    EXPECT_EQ(run.out, "1\t" + emulator->slavePath(1) + "\ton line\tTILL ONE\t0B\t05\n" + "2\t" +
                           emulator->slavePath(2) + "\toff line\t-\t-\t-\n" +
                           "3\t/dev/vemo-no-such-port\tNOT CONNECTED!\t-\t-\t-\n");
    EXPECT_TRUE(Contains(run.err, "Not on line after 2 s: ECR : 2.")) << run.err;
    EXPECT_TRUE(Contains(run.err, "ECR 3, port /dev/vemo-no-such-port: NOT CONNECTED!")) << run.err;
}

TEST_F(VemoRead, AllDataIsSavedAsTheWindowSavesIt) {
    StartRegisters({ShopRegister("TILL ONE", 0, 1500)});
    // The name is given without an extension; the program adds .dat and .inv itself, as the output
    // line shows.
    const auto run = Vemo({"read", "all", "--ecr", "1", "--out", folder.File("shop")});
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_EQ(run.out, "DUMP Completed\nSaved " + folder.File("shop.dat") + "\nSaved " +
                           folder.File("shop.inv") + "\n");
    // The requests in the order of the kinds in EachKindAsksForItsOwnData: PLU (927 to 929),
    // departments (920), currencies (945), cashiers (921), messages (922, 923), then VAT and
    // options (924).
    EXPECT_EQ(DumpsAfterTypeRead(1),
              (std::vector<int>{927, 928, 929, 920, 945, 921, 922, 923, 924}));

    // What the file holds is what the register holds.
    auto image = std::make_unique<EcrConfigImage>();
    const auto error = ReadDataFile(folder.File("shop.dat"), *image);
    ASSERT_FALSE(error) << error->Describe();
    const RegisterMemory m = emulator->memory(1);
    ASSERT_EQ(image->PluInUse, 1500);
    // The image counts PLUs from 1 while the register's table counts from 0, hence n - 1.
    for (int n = 1; n <= 1500; ++n) {
        const auto& plu = m.plus[static_cast<std::size_t>(n - 1)];
        // ASSERT stops at the first PLU that differs, and << n names it, rather than printing up
        // to 1500 failures.
        ASSERT_EQ(image->Plus[n].Descr, Padded(plu.description, 11)) << n;
        ASSERT_EQ(image->Plus[n].Price, plu.price) << n;
        ASSERT_EQ(image->Plus[n].OpenPrice, plu.openPrice ? 1 : 0) << n;
        ASSERT_EQ(image->Plus[n].MajorDept, plu.department) << n;
        ASSERT_EQ(image->Plus[n].BarCode, plu.barCode) << n;
        ASSERT_EQ(image->Plus[n].Stock, plu.stock) << n; // from shop.inv
    }
    for (int d = 1; d <= 8; ++d) {
        EXPECT_EQ(image->Departments[d].Descr, Padded(m.departments[d - 1].description, 11));
        EXPECT_EQ(image->Departments[d].Price, m.departments[d - 1].price);
    }
    EXPECT_EQ(image->Tenders[2].ExchangeRate, 8600u);
    EXPECT_EQ(image->CashierNames[20], Padded("ACASH 20", 10));
    EXPECT_EQ(image->HeaderLines[5], Padded("AHEADER LINE 5", 18));
    EXPECT_EQ(image->Messages[10], Padded("AMESSAGE 10", 18));
    EXPECT_EQ(image->VatRates[1], 2200);
    EXPECT_EQ(image->Options.PrinterOptions, 0x1234);
}

TEST_F(VemoRead, OnATerminalProgressIsOneLineRedrawnInPlace) {
    StartRegisters({ShopRegister("TILL ONE", 0, 1500)});
    // errorOnTerminal puts standard error on a pseudo-terminal, so the program draws progress as
    // it would for a person.
    const auto run = VemoProcess(Args({"read", "plu", "--ecr", "1"}), true).Wait(60s);
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    EXPECT_EQ(run.out, "DUMP Completed\n");
    // Caption, count and percentage, drawn over the line before ...
    EXPECT_TRUE(Contains(run.err, "\rReading ECR Type")) << run.err;
    EXPECT_TRUE(Contains(run.err, "\rReading PLU  Reading PLU : ")) << run.err;
    // "\033[K" clears the rest of the line, so a shorter drawing leaves nothing behind from a
    // longer one.
    EXPECT_TRUE(Contains(run.err, "%\033[K")) << run.err;
    // ... never a line of its own, and wiped at the end.
    EXPECT_FALSE(Contains(run.err, "\n")) << run.err;
    // The last four characters are CR, ESC, "[" and "K", which clear the line once the read is
    // done.
    EXPECT_EQ(run.err.substr(run.err.size() - 4), "\r\033[K") << run.err;
}

TEST_F(VemoRead, EachKindAsksForItsOwnData) {
    StartRegisters({ShopRegister("TILL ONE", 0, 1500)});
    const struct {
        const char* kind;
        std::vector<int> requests;
    } cases[] = {
        {"plu", {927, 928, 929}}, {"departments", {920}}, {"cashiers", {921}},
        {"messages", {922, 923}}, {"vat-options", {924}}, {"currencies", {945}},
    };
    // The first case uses the sign-on from start-up; each later case signs the register on again.
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Signing on again at once spares each new station the wait for
        // the register's next sign of life.
        if (!first) emulator->signOn(1);
        first = false;
        // Without --out nothing is saved, so standard output is the completion line alone.
        const auto run = Vemo({"read", c.kind, "--ecr", "1"});
        ASSERT_EQ(run.exitCode, 0) << Printed(run);
        EXPECT_EQ(run.out, "DUMP Completed\n");
        EXPECT_EQ(DumpsAfterTypeRead(1), c.requests);
    }
}

TEST_F(VemoRead, ARefusedReadFailsNamingTheRegisterAndSavesNothing) {
    StartRegisters({ShopRegister("TILL ONE", 0, 1500)});
    VemoProcess vemo(Args({"read", "all", "--ecr", "1", "--out", folder.File("shop.dat")}));
    // Refused in the middle of the read, once the first PLU dump went out.
    ASSERT_TRUE(emulator->waitUntil(
        1,
        [](const RegisterStatus& s) {
            // 927 is the first PLU request (see EachKindAsksForItsOwnData), so waiting for it puts
            // the refusal in the middle of the read.
            return std::find(s.dumpsSent.begin(), s.dumpsSent.end(), 927) != s.dumpsSent.end();
        },
        30s));
    emulator->refuseNext(1);
    const auto run = vemo.Wait(60s);
    ASSERT_EQ(run.exitCode, 1) << Printed(run);
    EXPECT_TRUE(Contains(run.err, "Error on ECR : 1.")) << run.err;
    EXPECT_EQ(run.out, "");
    // Neither file may appear, as a read cut short is not saved in part.
    EXPECT_FALSE(folder.Exists("shop.dat"));
    EXPECT_FALSE(folder.Exists("shop.inv"));
}

TEST_F(VemoRead, CtrlCAbortsTheReadAndTellsTheRegister) {
    StartRegisters({ShopRegister("TILL ONE", 0, 1500)});
    VemoProcess vemo(Args({"read", "all", "--ecr", "1", "--out", folder.File("shop.dat")}));
    ASSERT_TRUE(emulator->waitUntil(
        1,
        [](const RegisterStatus& s) {
            return std::find(s.dumpsSent.begin(), s.dumpsSent.end(), 927) != s.dumpsSent.end();
        },
        30s));
    vemo.Signal(SIGINT);
    const auto run = vemo.Wait(30s);
    // 130 is 128 plus SIGINT's number 2, the exit code of a program ended by Ctrl-C.
    ASSERT_EQ(run.exitCode, 130) << Printed(run);
    EXPECT_TRUE(Contains(run.err, "Interrupted: the transfer is aborted")) << run.err;
    // The window's abort record, with the register's total key. vemo has
    // written it before it ended; the emulator's thread takes it when its
    // turn comes.
    EXPECT_TRUE(emulator->waitUntil(
        1,
        [](const RegisterStatus& s) {
            return std::find(s.linesReceived.begin(), s.linesReceived.end(), "=KXK") !=
                   s.linesReceived.end();
        },
        5s));
    EXPECT_FALSE(folder.Exists("shop.dat"));
}

TEST_F(VemoRead, ARegisterThatNeverSignsOnFailsAfterTheTimeout) {
    StartRegisters(std::vector<Setup>{{ShopRegister("TILL ONE", 0, 100), true},
                                      {ShopRegister("TILL TWO", 1, 100), false}});
    emulator->fallSilent(2);
    // The program's --timeout is 2 s; the process gets 20 s, so a run that hung would show as a
    // timeout here.
    const auto run = Vemo({"read", "plu", "--ecr", "2", "--timeout", "2"}, 20s);
    ASSERT_EQ(run.exitCode, 1) << Printed(run);
    EXPECT_TRUE(Contains(run.err, "Not on line after 2 s: ECR : 2.")) << run.err;
    // No request was sent to a register that never signed on.
    EXPECT_TRUE(emulator->status(2).dumpsSent.empty());
}

TEST_F(VemoRead, AnExistingFileIsReplacedOnlyWithYes) {
    StartRegisters({ShopRegister("TILL ONE", 0, 100)});
    folder.Write("shop.dat", "kept\r\n");
    auto run = Vemo({"read", "departments", "--ecr", "1", "--out", folder.File("shop.dat")});
    // Without --yes the overwrite question is answered No, the run exits 1, and the old content is
    // kept byte for byte.
    ASSERT_EQ(run.exitCode, 1) << Printed(run);
    EXPECT_TRUE(Contains(run.err, "Overwrite " + folder.File("shop.dat") + " ? No")) << run.err;
    EXPECT_EQ(folder.Read("shop.dat"), "kept\r\n");

    // The first run ended its station, so the register is signed on again for the second.
    emulator->signOn(1);
    run = Vemo({"read", "departments", "--ecr", "1", "--out", folder.File("shop.dat"), "--yes"});
    ASSERT_EQ(run.exitCode, 0) << Printed(run);
    // "ADEPT 8" shows the register's department data replaced "kept".
    EXPECT_TRUE(Contains(folder.Read("shop.dat"), "ADEPT 8")) << folder.Read("shop.dat");
}

// Two registers of different models: the file read from register 1 carries
// register 1's model, whichever of the two signed on first.
TEST_F(VemoRead, AFileReadFromOneRegisterCarriesThatRegistersModel) {
    // A register that signed on at power-up is heard as soon as the port
    // opens, register 1 first; one that did not is asked to sign on at its
    // first sign of life, after the other.
    struct Case {
        // When false, register 1 signs on only when asked, after register 2.
        bool oneAtPowerUp;
        const char* order;
    };
    for (const Case& c :
         {Case{true, "register 1 signs on first"}, Case{false, "register 2 signs on first"}}) {
        SCOPED_TRACE(c.order);
        RegisterMemory one = ShopRegister("TILL ONE", 0, 100);
        // Register 2 differs in PLU count as well as model, so the 100 and "05" checked below can
        // only come from register 1.
        RegisterMemory two = ShopRegister("TILL TWO", 1, 300);
        two.model.modelCode = "08";
        StartRegisters(std::vector<Setup>{{one, c.oneAtPowerUp}, {two, true}});
        const auto run = Vemo({"read", "all", "--ecr", "1", "--out", folder.File("a"), "--yes"});
        ASSERT_EQ(run.exitCode, 0) << Printed(run);
        auto image = std::make_unique<EcrConfigImage>();
        const auto error = ReadDataFile(folder.File("a.dat"), *image);
        ASSERT_FALSE(error) << error->Describe();
        EXPECT_EQ(image->Model.ModelCode, "05");
        EXPECT_EQ(image->Model.PluCount, 100);
        // The registers are stopped so the next case starts them afresh in its own order.
        StopRegisters();
    }
}

} // namespace
