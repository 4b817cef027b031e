/*
 * Runs the station against registers emulated on pseudo-terminals through the real link library:
 * the registers sign on, are identified by a type read, and serve Get Data reads, reports and
 * zeroing, while the emulator injects refusals, broken frames, unplugging, switching off and
 * aborts. FullRegister builds a register whose every PLU, department and text differs with its
 * index and a salt, so ExpectPlusAsInRegister and ExpectRestAsInRegister can check the station's
 * image field by field. A read goes through the selection as the operator would make it (choose
 * targets, tick, confirm) and the station is then run until idle. ExpectServed shows, after a
 * fault, that a register's printed lines still reach the station.
 */
#include "EcrModelPrinter.h"
#include "EmulatedShop.h"
#include "StationInternals.h"

#include "engine/ReaderPhase.h"
#include "engine/Station.h"
#include "engine/SystemClock.h"
#include "engine/VemoInterfLink.h"
#include "image/DumpNumbers.h"
#include "sim/RegisterEmulator.h"
#include "sim/SampleShop.h"

#include "VemoInterf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using vemo::sim::EmulatedRegister;
using vemo::sim::RegisterEmulator;
using vemo::sim::RegisterMemory;
using vemo::sim::RegisterStatus;

// Cuts to the width, then pads with spaces, as the image holds its texts at a fixed width:
// Padded("DEPT 8", 11) is "DEPT 8" and five spaces.
std::string Padded(const std::string& text, std::size_t width) {
    std::string padded = text.substr(0, width);
    padded.resize(width, ' ');
    return padded;
}

// A register full to the brim: 3500 PLUs with bar codes and open prices,
// departments, two currencies, cashiers, lines, VAT rates and options.
RegisterMemory FullRegister(const std::string& name, int salt) {
    // The salt adds a "B" to each description and shifts prices and counters, so two registers
    // built with different salts can be told apart in the image.
    RegisterMemory m;
    m.name = name;
    m.model.modelCode = "05";
    m.model.typeCode = "0B";
    m.model.vatCount = 4;
    m.model.barCodeEnabled = true;
    m.model.tenderTableInUse = true;
    m.model.departmentCount = 8;
    m.model.pluCount = 3500;
    m.model.lineLength = 18;
    m.model.headerLineCount = 5;
    m.model.cashierNameLength = 10;
    m.model.currencyCount = 2;
    m.resizeToModel();
    // Each field follows from i: for i = 3 the PLU has an open price (3 % 50 == 3), a sold amount
    // of 1234, price 40 and bar code 8000000000003; for i = 4 the bar code is "5" and the
    // department 4; for i = 2 (i % 3 == 2) the bar code stays empty.
    for (int i = 0; i < 3500; ++i) {
        auto& plu = m.plus[static_cast<std::size_t>(i)];
        plu.description = "ART" + std::to_string(i + 1) + (salt ? "B" : "");
        plu.department = i % 8;
        plu.singleItem = i % 7 == 0;
        plu.openPrice = i % 50 == 3;
        plu.price = (i + 1) * 10 + salt;
        plu.soldAmount = plu.openPrice ? 1234 + salt : 0;
        // The quantity is in thousandths, as ExpectPlusAsInRegister divides it by 1000: i = 14
        // gives 1000, held as 1.0.
        plu.soldQuantity = (i % 13) * 1000 + salt;
        plu.stock = i % 5 + salt;
        if (i % 3 == 0)
            plu.barCode = std::to_string(8000000000000LL + i);
        else if (i % 3 == 1)
            plu.barCode = std::to_string(i % 100 + 1);
    }
    for (int d = 0; d < 8; ++d) {
        auto& dept = m.departments[static_cast<std::size_t>(d)];
        dept.description = "DEPT " + std::to_string(d + 1);
        dept.vatCode = d % 4;
        dept.singleItem = d == 3;
        dept.price = static_cast<uint32_t>(100 * d);
        dept.soldAmount = 1000 * d + salt;
        dept.itemsSold = static_cast<uint32_t>(d);
        dept.entryLimit = static_cast<uint8_t>(d + 1);
    }
    m.tenders[0] = {"DOLLAR", 2, 3, true, 10850};
    m.tenders[1] = {"POUND", 2, 4, true, 8600};
    for (int c = 0; c < 20; ++c)
        m.cashiers[static_cast<std::size_t>(c)].name = "CASHIER " + std::to_string(c + 1);
    for (int h = 0; h < 5; ++h)
        m.headerLines[static_cast<std::size_t>(h)] = "HEADER LINE " + std::to_string(h + 1);
    m.trailerLine = "THANK YOU";
    for (int n = 0; n < 10; ++n)
        m.messages[static_cast<std::size_t>(n)] = "MESSAGE " + std::to_string(n + 1);
    // ExpectRestAsInRegister expects the fourth rate, given here as -1, to be 10000 in the image.
    m.options.vatRates = {2200, 1000, 400, -1};
    m.options.idleTimeOff = true;
    m.options.enabledCashiers = 6;
    m.options.printerOptions = 0x1234;
    m.options.fiscal = true;
    m.totals.dailyNetTotal = 500000 + salt;
    return m;
}

class StationOverPty : public ::testing::Test, public EmulatedShop {
  protected:
    // Passing false and a long keep-alive lets a test keep a register silent until it types.
    void StartRegisters(std::vector<RegisterMemory> memories, int baudRate = 9600,
                        bool signOnAtPowerUp = true, std::chrono::milliseconds keepAlive = 500ms) {
        Timing timing;
        timing.keepAlive = keepAlive;
        EmulatedShop::StartRegisters(SignOnAtPowerUp(std::move(memories), signOnAtPowerUp), timing,
                                     baudRate);
        ASSERT_TRUE(portsWritten);
    }
    // A predicate that never holds just runs the station for the whole limit, which some tests use
    // to let late bytes arrive.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20s) {
        return EmulatedShop::RunUntil(done, limit);
    }
    void AllOnLineAndIdentified() {
        ASSERT_TRUE(RunUntil([&] { return AllOnLine(); }))
            << station->monitor().Line(MonitorLine::TransferStatus);
    }
    // Get Data > code on one register, to the end of the read.
    void GetData(CommandCode code, int ecr) {
        // The order matters: choosing the targets sets the read, ticking picks the register and
        // confirming queues it, which the CommandPending check makes sure of before the station is
        // run; a full dump of 3500 PLUs is given 60 seconds.
        station->ChooseTargetsForRead(code);
        station->selection().SetTicked(ecr, true);
        station->ConfirmSelection();
        ASSERT_TRUE(station->CommandPending());
        ASSERT_TRUE(RunUntil([&] { return Idle(); }, 60s)) << "read " << code << " did not end";
    }
    bool Heard(int ecr, const std::string& line) {
        // Only an exact, whole line among those the register received counts.
        const RegisterStatus status = emulator->status(ecr);
        return std::find(status.linesReceived.begin(), status.linesReceived.end(), line) !=
               status.linesReceived.end();
    }
    // The station keeps serving a register: a receipt line it prints shows.
    void ExpectServed(int ecr) {
        // The register prints a line after a fault; finding it as the last receipt line within 5
        // seconds shows the station still listens on that channel.
        emulator->printReceiptLine(ecr, "STILL SERVED");
        EXPECT_TRUE(RunUntil(
            [&] {
                const auto& lines = station->receipts().Lines(ecr);
                return !lines.empty() && lines.back().substr(0, 12) == "STILL SERVED";
            },
            5s))
            << "register " << ecr;
    }

    // The multiple scales stock and sold quantity for reads that add two registers' counters: for
    // i = 14 with multiple 2 the held quantity is 2 * 1000 / 1000 = 2.0. An open-price PLU is held
    // with price 0. ASSERT stops at the first wrong PLU instead of reporting 3500 failures.
    void ExpectPlusAsInRegister(const RegisterMemory& m, int multiple = 1) {
        const EcrConfigImage& image = station->image();
        for (int n = 1; n <= 3500; ++n) {
            const auto& plu = m.plus[static_cast<std::size_t>(n - 1)];
            const Plu& held = image.Plus[n];
            ASSERT_EQ(held.Descr, Padded(plu.description, 11)) << n;
            ASSERT_EQ(held.OpenPrice, plu.openPrice ? 1 : 0) << n;
            ASSERT_EQ(held.Price, plu.openPrice ? 0 : plu.price) << n;
            ASSERT_EQ(held.MajorDept, plu.department) << n;
            ASSERT_EQ(held.SingleItem, plu.singleItem ? 1 : 0) << n;
            ASSERT_EQ(held.BarCode, HeldBarCode(plu.barCode)) << n;
            ASSERT_EQ(held.Stock, plu.stock * multiple) << n;
            ASSERT_DOUBLE_EQ(held.SoldQty, multiple * plu.soldQuantity / 1000.0) << n;
        }
        EXPECT_EQ(image.PluInUse, 3500);
    }
    void ExpectRestAsInRegister(const RegisterMemory& m) {
        const EcrConfigImage& image = station->image();
        // The image counts departments, tenders, cashiers, lines and messages from 1; the register
        // memory counts from 0.
        for (int d = 1; d <= 8; ++d) {
            const auto& dept = m.departments[static_cast<std::size_t>(d - 1)];
            EXPECT_EQ(image.Departments[d].Descr, Padded(dept.description, 11));
            EXPECT_EQ(image.Departments[d].VatCode, dept.vatCode);
            EXPECT_EQ(image.Departments[d].Price, dept.price);
            EXPECT_EQ(image.Departments[d].EntryLimit, dept.entryLimit);
            EXPECT_DOUBLE_EQ(image.Departments[d].SoldAmount, dept.soldAmount);
        }
        EXPECT_EQ(image.Tenders[2].Descr, Padded("POUND", 11));
        EXPECT_EQ(image.Tenders[2].ExchangeRate, 8600u);
        EXPECT_EQ(image.Tenders[2].RateDecimals, 4);
        for (int c = 1; c <= 20; ++c)
            EXPECT_EQ(image.CashierNames[c], Padded("CASHIER " + std::to_string(c), 10));
        for (int h = 1; h <= 5; ++h)
            EXPECT_EQ(image.HeaderLines[h], Padded("HEADER LINE " + std::to_string(h), 18));
        EXPECT_EQ(image.TrailerLine, Padded("THANK YOU", 18));
        for (int n = 1; n <= 10; ++n)
            EXPECT_EQ(image.Messages[n], Padded("MESSAGE " + std::to_string(n), 18));
        EXPECT_EQ(image.VatRates[1], 2200);
        EXPECT_EQ(image.VatRates[4], 10000);
        EXPECT_EQ(image.Options.PrinterOptions, 0x1234);
        EXPECT_EQ(image.Options.IdleTimeOff, 1);
        EXPECT_EQ(image.EnabledCashiers, 6);
    }
};

TEST_F(StationOverPty, RegistersComeOnLineAndAreIdentified) {
    StartRegisters({FullRegister("TILL ONE", 0), FullRegister("TILL TWO", 1)});
    AllOnLineAndIdentified();
    // Names are held padded to 12 characters.
    EXPECT_EQ(station->EcrName(1), "TILL ONE    ");
    EXPECT_EQ(station->EcrName(2), "TILL TWO    ");
    EXPECT_EQ(station->Context(1).ecrTypeCode, "0B");
    // The type read of the first register set the model.
    const EcrModel& model = station->image().Model;
    EXPECT_TRUE(model.SetFromTypeRead);
    EXPECT_EQ(model.PluCount, 3500);
    EXPECT_EQ(model.DeptCount, 8);
    EXPECT_EQ(model.CurrencyCount, 2);
    EXPECT_TRUE(model.CurrenciesEnabled);
    EXPECT_TRUE(model.Fiscal);
    EXPECT_FALSE(station->image().MemoryClear);
    EXPECT_EQ(station->monitor().Line(MonitorLine::TransferStatus), "DUMP Completed ");
    EXPECT_EQ(station->monitor().Line(MonitorLine::OnlineEcrs), "Connected");
    // Until the one-second timer runs, the line shows the "Connected" caption; ShowTime replaces
    // it with the list of online registers.
    station->ShowTime();
    EXPECT_EQ(station->monitor().Line(MonitorLine::OnlineEcrs), " ECR : 1, 2. ");
    EXPECT_EQ(emulator->status(1).acknowledgementsWrong, 0);
}

TEST_F(StationOverPty, ARegisterThatTypesBeforeSigningOnIsAskedToSignOn) {
    // No sign of life before the keys: its keep-alive alone would get it
    // asked to sign on, and the keys would come to a register on line.
    StartRegisters({FullRegister("TILL ONE", 0)}, 9600, false, 60s);
    // A fixed wait: the register must still be off line after it.
    RunUntil([] { return false; }, 300ms);
    EXPECT_FALSE(station->Online(1));
    emulator->typeKeys(1, "12345I");
    ASSERT_TRUE(RunUntil([&] { return station->Online(1) && Idle(); }, 10s));
    // The keys the register typed show on the handshake line once it is on line and the station
    // idle.
    EXPECT_EQ(station->monitor().Line(MonitorLine::Handshake), "12345I");
    EXPECT_TRUE(Heard(1, "D113=="));
    EXPECT_EQ(station->EcrName(1), "TILL ONE    ");
    EXPECT_TRUE(station->image().Model.SetFromTypeRead);
}

TEST_F(StationOverPty, AllDataFillsTheImageWithTheRegistersMemory) {
    StartRegisters({FullRegister("TILL ONE", 0)});
    AllOnLineAndIdentified();
    GetData(Command::GetAllData, 1);
    const RegisterMemory m = emulator->memory(1);
    ExpectPlusAsInRegister(m);
    ExpectRestAsInRegister(m);
    EXPECT_EQ(station->monitor().Line(MonitorLine::TransferStatus), "DUMP Completed ");
    EXPECT_FALSE(station->progress().Visible());
    EXPECT_TRUE(station->menus().GetDataEnabled());
    EXPECT_TRUE(ui.infos.empty());
}

TEST_F(StationOverPty, AllDataOfTheSampleShopsSmallRegister) {
    StartRegisters({vemo::sim::SampleShop::registerMemory(1)});
    AllOnLineAndIdentified();
    GetData(Command::GetAllData, 1);
    const RegisterMemory m = emulator->memory(1);
    const EcrConfigImage& image = station->image();
    EXPECT_EQ(image.Model.PluCount, 500);
    for (int d = 1; d <= image.Model.DeptCount; ++d)
        EXPECT_EQ(image.Departments[d].Descr,
                  Padded(m.departments[static_cast<std::size_t>(d - 1)].description, 11))
            << d;
    for (int n = 1; n <= 500; ++n)
        ASSERT_EQ(image.Plus[n].Descr.substr(
                      0, m.plus[static_cast<std::size_t>(n - 1)].description.size()),
                  m.plus[static_cast<std::size_t>(n - 1)].description)
            << n;
    EXPECT_EQ(image.CashierNames[1].substr(0, m.cashiers[0].name.size()), m.cashiers[0].name);
    EXPECT_TRUE(ui.infos.empty());
}

// Each kind is read in turn on the same image; PLU 1 still holds its default text after the
// departments read, so a read leaves the other parts alone.
TEST_F(StationOverPty, EveryGetDataKindReadsItsPart) {
    StartRegisters({FullRegister("TILL ONE", 0)});
    AllOnLineAndIdentified();
    const RegisterMemory m = emulator->memory(1);
    EcrConfigImage& image = station->image();

    GetData(Command::GetDepartments, 1);
    EXPECT_EQ(image.Departments[8].Descr, Padded("DEPT 8", 11));
    EXPECT_EQ(image.Plus[1].Descr, "PLU   1"); // untouched
    GetData(Command::GetCurrencies, 1);
    EXPECT_EQ(image.Tenders[1].Descr, Padded("DOLLAR", 11));
    EXPECT_EQ(image.Tenders[1].ExchangeRate, 10850u);
    GetData(Command::GetCashiers, 1);
    EXPECT_EQ(image.CashierNames[20], Padded("CASHIER 20", 10));
    GetData(Command::GetMessages, 1);
    EXPECT_EQ(image.HeaderLines[5], Padded("HEADER LINE 5", 18));
    EXPECT_EQ(image.Messages[10], Padded("MESSAGE 10", 18));
    GetData(Command::GetVatOptions, 1);
    EXPECT_EQ(image.VatRates[3], 400);
    EXPECT_EQ(image.EnabledCashiers, 6);
    EXPECT_DOUBLE_EQ(image.Totals.NetTotal, 500000);
    GetData(Command::GetPlu, 1);
    ExpectPlusAsInRegister(m);
    ExpectRestAsInRegister(m);
    EXPECT_TRUE(ui.infos.empty());
}

// Both registers use salt 0 and so hold equal values; the read of both must hold twice each stock
// and sold quantity.
TEST_F(StationOverPty, TwoRegistersReadTogetherAddTheirCounters) {
    StartRegisters({FullRegister("TILL ONE", 0), FullRegister("TILL TWO", 0)});
    AllOnLineAndIdentified();
    // The check-box variant, as the PLU report asks both registers at once.
    StationInternals::Of(*station).commands.nextCommand = Command::GetPlu;
    station->selection().ShowWriteSelection(false, false, station->onlineEcr());
    station->ConfirmSelection();
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 60s));
    EXPECT_TRUE(ui.infos.empty());
    ExpectPlusAsInRegister(emulator->memory(1), 2);
}

TEST_F(StationOverPty, ARefusalEndsTheReadWithTheFailureAndTheOtherRegisterIsServed) {
    StartRegisters({FullRegister("TILL ONE", 0), FullRegister("TILL TWO", 1)});
    AllOnLineAndIdentified();
    // Only the department read is refused; afterwards one error is shown, the transfer line reads
    // as completed, the failure line is empty, Get Data is enabled again and both registers are
    // still served.
    emulator->refuseNext(1);
    GetData(Command::GetDepartments, 1);
    EXPECT_EQ(ui.infos, (std::vector<std::string>{"Error on ECR : 1. "}));
    EXPECT_EQ(station->monitor().Line(MonitorLine::TransferStatus), "DUMP Completed ");
    EXPECT_EQ(station->monitor().Line(MonitorLine::FailOn), "");
    EXPECT_TRUE(station->menus().GetDataEnabled());
    ExpectServed(2);
    ExpectServed(1);
}

TEST_F(StationOverPty, ABrokenFrameFailsTheRegisterAndItCanBeReadAgain) {
    StartRegisters({FullRegister("TILL ONE", 0), FullRegister("TILL TWO", 1)});
    AllOnLineAndIdentified();
    emulator->breakNextFrame(1);
    GetData(Command::GetDepartments, 1);
    EXPECT_EQ(ui.infos, (std::vector<std::string>{"Error on ECR : 1. "}));
    ExpectServed(2);
    ui.infos.clear();
    // The rest of the broken frame comes late and goes.
    RunUntil([] { return false; }, 1500ms);
    ASSERT_TRUE(station->Online(1));
    GetData(Command::GetDepartments, 1);
    EXPECT_TRUE(ui.infos.empty()) << ui.infos.front();
    EXPECT_EQ(station->image().Departments[2].Descr, Padded("DEPT 2", 11));
}

TEST_F(StationOverPty, ARegisterUnpluggedMidDumpFailsAndTheOtherGoesOn) {
    // At the line's own pace, so that the dump is still on the wire.
    StartRegisters({FullRegister("TILL ONE", 0), FullRegister("TILL TWO", 1)}, 38400);
    AllOnLineAndIdentified();
    emulator->throttle(1, true);
    station->ChooseTargetsForRead(Command::GetPlu);
    station->ConfirmSelection();
    ASSERT_TRUE(RunUntil([&] { return station->Context(1).blocksReceived >= 20; }));
    emulator->unplug(1);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 10s))
        << station->monitor().Line(MonitorLine::TransferStatus) << "|"
        << station->Context(1).blocksReceived << "|" << station->Context(1).transferState << "|"
        << station->Context(1).requestsSent << "/" << station->Context(1).requestsTotal;
    EXPECT_EQ(ui.infos, (std::vector<std::string>{"Error on ECR : 1. "}));
    // PLU 100 holds register one's description, without the "B" of register two's salt.
    EXPECT_EQ(station->image().Plus[100].Descr, Padded("ART100", 11));
    EXPECT_EQ(station->monitor().Line(MonitorLine::OnlineEcrs), "NOT CONNECTED!");
    ExpectServed(2);
}

// Five cashiers at work make the cashiers report's zero message three lines
// long. The register is switched off as the first line reaches it: it is not
// zeroed, and when it is switched on again the other two lines do not reach
// it, as they would from the link's queue, zeroing cashiers of the next day.
TEST_F(StationOverPty, AZeroInterruptedBySwitchingOffDoesNotCompleteLater) {
    RegisterMemory m = FullRegister("TILL ONE", 0);
    // Cashiers 1 to 5 get gross and cash of 1000, 2000 and so on up to 5000, so the report's zero
    // message needs three lines.
    for (std::size_t c = 0; c < 5; ++c)
        m.cashiers[c].gross = m.cashiers[c].cash = 1000 * static_cast<int64_t>(c + 1);
    StartRegisters({m});
    AllOnLineAndIdentified();
    station->QueueCommand(Command::CashiersReport);
    station->DispatchCommand();
    station->selection().EnterPassword("0");
    station->selection().SetTicked(1, true);
    station->ConfirmSelection();
    ASSERT_TRUE(RunUntil([&] { return Idle() && station->reports().current.has_value(); }, 30s));
    ASSERT_EQ(ZeroMessage(*station->reports().current), "K1=505=K2=505=K3=505=K4=505=K5=505=K");
    ASSERT_EQ(station->SaveReport(folder.File("day.txt"), "x"), std::nullopt);
    // The register falls silent when this line reaches it, so the zero is cut short after the
    // first line.
    emulator->fallSilentAtLine(1, "K1=505=");
    station->ZeroRegisters();
    ASSERT_TRUE(RunUntil([&] { return emulator->status(1).silent; }, 5s));
    // Once the zero is no longer in flight the register must be listed as not zeroed, and the
    // operator told so once.
    ASSERT_TRUE(RunUntil([&] { return !station->reports().ZeroInFlight(); }, 15s));
    EXPECT_TRUE(station->reports().notZeroed[1]);
    EXPECT_FALSE(station->reports().zeroed[1]);
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Not zeroed ECR : 1. "});

    emulator->speakAgain(1);
    ASSERT_TRUE(RunUntil([&] { return station->Online(1); }, 10s));
    // Its signs of life ask for whatever the link still holds for it.
    const int keptAlive = emulator->status(1).keepAlivesSent;
    RunUntil([&] { return emulator->status(1).keepAlivesSent >= keptAlive + 2; }, 5s);
    const RegisterStatus status = emulator->status(1);
    for (const std::string& line : status.linesReceived)
        EXPECT_NE(line.rfind("=505=K4", 0), 0U) << "the second line of the zero message came";
    // Cashiers 2 to 5 keep their gross, so no later line of the zero message reached the register.
    for (std::size_t c = 1; c < 5; ++c)
        EXPECT_EQ(emulator->memory(1).cashiers[c].gross, 1000 * static_cast<int64_t>(c + 1))
            << "cashier " << c + 1;
}

TEST_F(StationOverPty, AbortStopsTheReadAndTheRegisterStaysUsable) {
    StartRegisters({FullRegister("TILL ONE", 0)});
    AllOnLineAndIdentified();
    station->ChooseTargetsForRead(Command::GetAllData);
    station->ConfirmSelection();
    ASSERT_TRUE(RunUntil([&] { return station->Context(1).blocksReceived >= 10; }));
    // The abort asks for confirmation; the scripted Yes answers it.
    ui.answers = {true};
    station->QueueCommand(Command::Abort);
    station->DispatchCommand();
    // The dump stops at once in the station, before any more of the register's bytes are run
    // through.
    EXPECT_FALSE(station->DumpActive());
    EXPECT_TRUE(station->menus().GetDataEnabled());
    ASSERT_TRUE(RunUntil([&] { return Heard(1, "=KmK") || Heard(1, "=KXK"); }, 5s));
    // The rest of the dump drains; the register then answers as before.
    RunUntil([] { return false; }, 1500ms);
    GetData(Command::GetDepartments, 1);
    EXPECT_EQ(station->image().Departments[1].Descr, Padded("DEPT 1", 11));
    EXPECT_TRUE(ui.infos.empty());
}

// A USB-serial adapter pulled out and plugged in again: the port is named by
// a link, as /dev/serial/by-id/... names an adapter, and the link points at
// the new device when it returns. The register comes back by itself.
TEST_F(StationOverPty, AnUnpluggedRegisterComesBackOnLineByItself) {
    Timing timing;
    timing.keepAlive = 500ms;
    // Only the emulator is started here: the station is built by hand so that Ports.txt names
    // register two through a symbolic link in the data folder.
    StartEmulator(SignOnAtPowerUp({FullRegister("TILL ONE", 0), FullRegister("TILL TWO", 1)}),
                  timing);
    const std::string byId = folder.File("usb-till-two");
    std::filesystem::create_symlink(emulator->slavePath(2), byId);
    folder.Write("Ports.txt", "9600 " + emulator->slavePath(1) + "\r\n9600 " + byId + "\r\n");
    station = std::make_unique<Station>(folder.Dir(), folder.Dir(), ui, link, clock);
    station->Start();
    AllOnLineAndIdentified();
    auto status = [&] { return station->monitor().Line(MonitorLine::TransferStatus); };

    emulator->unplug(2);
    ASSERT_TRUE(RunUntil([&] { return status() == "2 disconnected"; }, 5s)) << status();
    EXPECT_FALSE(station->Online(2));
    ExpectServed(1);

    emulator->replug(2);
    // After the replug the link is made again, pointing at the register's new device, as an
    // adapter's by-id name would.
    std::filesystem::remove(byId);
    std::filesystem::create_symlink(emulator->slavePath(2), byId);
    ASSERT_TRUE(RunUntil([&] { return status() == "2 reconnected"; }, 5s)) << status();
    // Coming back, the register must be on line and the station idle before the read is asked for.
    ASSERT_TRUE(RunUntil([&] { return station->Online(2) && Idle(); }, 10s));
    EXPECT_EQ(station->EcrName(2).substr(0, 8), "TILL TWO");
    GetData(Command::GetDepartments, 2);
    EXPECT_TRUE(ui.infos.empty()) << ui.infos.front();
    EXPECT_EQ(emulator->status(2).dumpsSent.back(), 920);
    EXPECT_EQ(station->image().Departments[2].Descr, Padded("DEPT 2", 11));
    ExpectServed(1);
}

} // namespace
