/*
 * Runs the station's programming end to end against emulated registers that are started through
 * ports at 38400 baud. Shop builds a register's memory, and PutIntoImage loads the wanted data
 * into the station image. The fixture then starts the registers and drives a Configure command
 * through the selection dialog. Afterwards, Holds polls the emulator's memory with a Check until
 * no difference is left or a short limit runs out. Failure tests arm refusals or unplug a register
 * during the run, then check that the other register still completes.
 */
#include "EmulatedShop.h"

#include "engine/ReaderPhase.h"
#include "engine/Station.h"
#include "engine/SystemClock.h"
#include "engine/VemoInterfLink.h"
#include "engine/programming/ConfigureCommands.h"
#include "engine/programming/ProgrammingJob.h"
#include "image/programming/OptionsWord.h"
#include "sim/RegisterEmulator.h"

#include "VemoInterf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using vemo::sim::EmulatedRegister;
using vemo::sim::RegisterEmulator;
using vemo::sim::RegisterMemory;

// Number of PLUs in every shop. Shop sets the model's pluCount to it, and every PLU loop here
// (Shop, PutIntoImage, CheckPlus) runs over exactly this many entries.
constexpr int Plus = 200;

// A register's data; salt makes a second shop that differs in every field
// programming sends. Register texts are printable ASCII, which the shipped
// character table maps to itself.
RegisterMemory Shop(int salt) {
    RegisterMemory m;
    m.name = "TILL";
    m.model.modelCode = "05";
    m.model.typeCode = "0B";
    m.model.vatCount = 4;
    m.model.barCodeEnabled = true;
    m.model.tenderTableInUse = true;
    m.model.entryLimitEnabled = true;
    m.model.optionMask = 0x0003;
    m.model.departmentCount = 8;
    m.model.pluCount = Plus;
    m.model.lineLength = 18;
    m.model.headerLineCount = 5;
    m.model.cashierNameLength = 10;
    m.model.currencyCount = 2;
    m.options.closingLine = true;
    // Comes after all model counts are set and before the loops below index plus, departments,
    // tenders, cashiers, headers and messages by position.
    m.resizeToModel();
    // Salt 0 gives "O" and any other salt gives "N", so every text differs between Shop(0) and
    // Shop(1); PLU 1 is "OART1" in one and "NART1" in the other.
    const std::string tag = salt ? "N" : "O";
    for (int i = 0; i < Plus; ++i) {
        auto& plu = m.plus[static_cast<std::size_t>(i)];
        plu.description = tag + "ART" + std::to_string(i + 1);
        // The salt shifts each modular pattern so flags land on other PLUs. For i = 0, salt 0
        // gives department 0, single item (0 % 7 == 0), not open price, price 10. Salt 1 gives
        // department 1, not single, open price ((0 + 3) % 11 == 3), price 0.
        plu.department = (i + salt) % 8;
        plu.singleItem = (i + salt) % 7 == 0;
        plu.openPrice = (i + 3 * salt) % 11 == 3;
        // An open-price PLU always holds price 0.
        plu.price = plu.openPrice ? 0 : (i + 1) * 10 + salt;
        // A third of the PLUs get a 13-digit code, a third get "000" plus two digits, and the rest
        // are left untouched. For example, i = 1 with salt 0 takes the second branch: 1 % 90 + 10
        // = 11, giving "00011".
        if ((i + salt) % 3 == 0)
            plu.barCode = std::to_string(8000000000000LL + i + salt);
        else if ((i + salt) % 3 == 1)
            plu.barCode = "000" + std::to_string(i % 90 + 10);
    }
    for (int d = 0; d < 8; ++d) {
        auto& dept = m.departments[static_cast<std::size_t>(d)];
        dept.description = tag + "DEPT " + std::to_string(d + 1);
        dept.vatCode = (d + salt) % 4;
        dept.singleItem = (d + salt) % 3 == 0;
        // For example, department index 3 with salt 1 gets price 301 and entry limit 5.
        dept.price = static_cast<uint32_t>(100 * d + salt);
        dept.entryLimit = static_cast<uint8_t>(d + 1 + salt);
    }
    // Both tenders carry the salt in their last value, and the second's fourth value flips with
    // it, so Currencies programming has fields to change.
    m.tenders[0] = {tag + "DOLLAR", 2, 3, true, static_cast<uint32_t>(10850 + salt)};
    m.tenders[1] = {tag + "POUND", 1, 4, salt == 0, static_cast<uint32_t>(8600 + salt)};
    // Four cashiers in Shop(0), five in Shop(1). CheckCashiers compares only as many names as the
    // wanted shop enables.
    m.options.enabledCashiers = static_cast<uint8_t>(4 + salt);
    for (int c = 0; c < 20; ++c)
        m.cashiers[static_cast<std::size_t>(c)].name = tag + "CASH " + std::to_string(c + 1);
    for (int h = 0; h < 5; ++h)
        m.headerLines[static_cast<std::size_t>(h)] = tag + "HEADER " + std::to_string(h + 1);
    m.trailerLine = tag + "THANK YOU";
    for (int n = 0; n < 10; ++n)
        m.messages[static_cast<std::size_t>(n)] = tag + "MESSAGE " + std::to_string(n + 1);
    // Only the first two rates depend on the salt; 400 and 0 are the same in both shops.
    m.options.vatRates = {static_cast<int16_t>(2200 + salt), static_cast<int16_t>(1000 + salt), 400,
                          0};
    m.options.idleTimeOff = salt != 0;
    // 0x1230 for Shop(0), 0x1231 for Shop(1).
    m.options.printerOptions = static_cast<uint16_t>(0x1230 + salt);
    return m;
}

// The station's image made to hold a shop's data, as loading a data file
// would.
void PutIntoImage(const RegisterMemory& shop, EcrConfigImage& image) {
    // The image tables are indexed from 1: image PLU n takes shop PLU n - 1, and the same holds
    // for departments, tenders, cashiers, headers, messages and VAT rates below.
    for (int n = 1; n <= Plus; ++n) {
        const auto& from = shop.plus[static_cast<std::size_t>(n - 1)];
        Plu& plu = image.Plus[n];
        plu.Descr = from.description;
        plu.Price = from.price;
        plu.MajorDept = static_cast<uint8_t>(from.department);
        plu.SingleItem = from.singleItem;
        plu.OpenPrice = from.openPrice;
        plu.BarCode = from.barCode;
    }
    // Marks all 200 PLUs as in use.
    image.PluInUse = Plus;
    for (int d = 1; d <= 8; ++d) {
        const auto& from = shop.departments[static_cast<std::size_t>(d - 1)];
        // The department is built positionally as description, price, VAT code, single item and
        // entry limit, narrowing the flags to the image's integer types.
        image.Departments[d] = {from.description, from.price, static_cast<uint16_t>(from.vatCode),
                                static_cast<uint16_t>(from.singleItem), from.entryLimit};
    }
    for (int t = 1; t <= 2; ++t) {
        const auto& from = shop.tenders[static_cast<std::size_t>(t - 1)];
        // The tender goes in the image's order: name, exchange rate, rate decimals, decimals,
        // foreign.
        image.Tenders[t] = {from.name, from.exchangeRate, static_cast<uint8_t>(from.rateDecimals),
                            static_cast<uint8_t>(from.decimals),
                            static_cast<uint8_t>(from.foreign)};
    }
    image.EnabledCashiers = shop.options.enabledCashiers;
    for (int c = 1; c <= 20; ++c)
        image.CashierNames[c] = shop.cashiers[static_cast<std::size_t>(c - 1)].name;
    for (int h = 1; h <= 5; ++h)
        image.HeaderLines[h] = shop.headerLines[static_cast<std::size_t>(h - 1)];
    image.TrailerLine = shop.trailerLine;
    for (int n = 1; n <= 10; ++n)
        image.Messages[n] = shop.messages[static_cast<std::size_t>(n - 1)];
    for (int v = 1; v <= 4; ++v)
        image.VatRates[v] = shop.options.vatRates[static_cast<std::size_t>(v - 1)];
    // Only these two option fields come from the shop's options; enabled cashiers and VAT rates
    // are copied above.
    image.Options.PrinterOptions = shop.options.printerOptions;
    image.Options.IdleTimeOff = shop.options.idleTimeOff;
}

// A bar code of zeros is the register's "none".
std::string BarCodeHeld(const std::string& code) {
    // Maps any all-zero code to "", and std::all_of on an empty code is true, so "" stays "".
    // "0000000" compares equal to "", while "00011" is kept as it is.
    return std::all_of(code.begin(), code.end(), [](char c) { return c == '0'; }) ? "" : code;
}

// What programming is to have made of the register's memory, part by part;
// each returns the first difference, or nothing.
using Check = std::function<std::string(const RegisterMemory& held, const RegisterMemory& wanted)>;

// Returns "" when equal. Callers concatenate several calls, so a chain yields "" only when every
// comparison matched.
std::string Differs(const std::string& what, const std::string& held, const std::string& wanted) {
    return held == wanted ? "" : what + ": held '" + held + "', wanted '" + wanted + "'";
}

// Stops at the first PLU with any difference, but lists every differing field of that PLU. Price
// is compared only when the wanted PLU is not open price. pricesOnly skips every other field.
std::string CheckPlus(const RegisterMemory& held, const RegisterMemory& wanted, bool pricesOnly) {
    for (std::size_t i = 0; i < Plus; ++i) {
        const auto& h = held.plus[i];
        const auto& w = wanted.plus[i];
        const std::string at = "PLU " + std::to_string(i + 1) + " ";
        std::string diff;
        if (!w.openPrice)
            diff += Differs(at + "price", std::to_string(h.price), std::to_string(w.price));
        if (!pricesOnly) {
            diff += Differs(at + "description", h.description, w.description);
            diff += Differs(at + "department", std::to_string(h.department),
                            std::to_string(w.department));
            diff += Differs(at + "single item", std::to_string(h.singleItem),
                            std::to_string(w.singleItem));
            diff += Differs(at + "open price", std::to_string(h.openPrice),
                            std::to_string(w.openPrice));
            diff += Differs(at + "bar code", BarCodeHeld(h.barCode), BarCodeHeld(w.barCode));
        }
        if (!diff.empty()) return diff;
    }
    return "";
}

// Same shape as CheckPlus over the eight departments: all fields of the first differing
// department, then stops.
std::string CheckDepartments(const RegisterMemory& held, const RegisterMemory& wanted) {
    for (std::size_t d = 0; d < 8; ++d) {
        const auto& h = held.departments[d];
        const auto& w = wanted.departments[d];
        const std::string at = "dept " + std::to_string(d + 1) + " ";
        std::string diff =
            Differs(at + "description", h.description, w.description) +
            Differs(at + "price", std::to_string(h.price), std::to_string(w.price)) +
            Differs(at + "vat", std::to_string(h.vatCode), std::to_string(w.vatCode)) +
            Differs(at + "single", std::to_string(h.singleItem), std::to_string(w.singleItem)) +
            Differs(at + "limit", std::to_string(h.entryLimit), std::to_string(w.entryLimit));
        if (!diff.empty()) return diff;
    }
    return "";
}

// Unlike the PLU and department checks, gathers every difference: the trailer and all ten
// messages.
std::string CheckMessages(const RegisterMemory& held, const RegisterMemory& wanted) {
    std::string diff = Differs("trailer", held.trailerLine, wanted.trailerLine);
    for (std::size_t n = 0; n < 10; ++n)
        diff += Differs("message " + std::to_string(n + 1), held.messages[n], wanted.messages[n]);
    return diff;
}

// Concatenates the differences of all five header lines.
std::string CheckHeader(const RegisterMemory& held, const RegisterMemory& wanted) {
    std::string diff;
    for (std::size_t h = 0; h < 5; ++h)
        diff +=
            Differs("header " + std::to_string(h + 1), held.headerLines[h], wanted.headerLines[h]);
    return diff;
}

// Compares all four VAT rates as their decimal texts.
std::string CheckVat(const RegisterMemory& held, const RegisterMemory& wanted) {
    std::string diff;
    for (std::size_t v = 0; v < 4; ++v)
        diff += Differs("vat " + std::to_string(v + 1), std::to_string(held.options.vatRates[v]),
                        std::to_string(wanted.options.vatRates[v]));
    return diff;
}

// The loop bound is the wanted count, so names past it are not compared; with Shop(1) that is five
// names.
std::string CheckCashiers(const RegisterMemory& held, const RegisterMemory& wanted) {
    std::string diff = Differs("enabled cashiers", std::to_string(held.options.enabledCashiers),
                               std::to_string(wanted.options.enabledCashiers));
    for (std::size_t c = 0; c < wanted.options.enabledCashiers; ++c)
        diff += Differs("cashier " + std::to_string(c + 1), held.cashiers[c].name,
                        wanted.cashiers[c].name);
    return diff;
}

// The held word is compared with what OptionsWord builds from the wanted model's option mask and
// printer options, not with the raw printerOptions value.
std::string CheckOptions(const RegisterMemory& held, const RegisterMemory& wanted) {
    EcrModel model;
    model.OptionMask = wanted.model.optionMask;
    EcrOptions options;
    options.PrinterOptions = wanted.options.printerOptions;
    return Differs("printer options", std::to_string(held.options.printerOptions),
                   std::to_string(OptionsWord(model, options))) +
           Differs("idle time", std::to_string(held.options.idleTimeOff),
                   std::to_string(wanted.options.idleTimeOff));
}

std::string CheckTenders(const RegisterMemory& held, const RegisterMemory& wanted) {
    std::string diff;
    for (std::size_t t = 0; t < 2; ++t) {
        const auto& h = held.tenders[t];
        const auto& w = wanted.tenders[t];
        diff +=
            Differs("tender name", h.name, w.name) +
            Differs("tender rate", std::to_string(h.exchangeRate), std::to_string(w.exchangeRate)) +
            Differs("tender rate decimals", std::to_string(h.rateDecimals),
                    std::to_string(w.rateDecimals)) +
            Differs("tender decimals", std::to_string(h.decimals), std::to_string(w.decimals)) +
            Differs("tender foreign", std::to_string(h.foreign), std::to_string(w.foreign));
    }
    return diff;
}

// The full PLU check, shared by the tests that only program PLUs.
const Check PluCheck = [](const RegisterMemory& held, const RegisterMemory& wanted) {
    return CheckPlus(held, wanted, false);
};

// The fixture combines gtest with EmulatedShop, which supplies station, emulator, ui, folder, Idle
// and AllOnLine as used below.
class ProgrammingOverPty : public ::testing::Test, public EmulatedShop {
  protected:
    ProgrammingOverPty() { pause = 50us; }
    void StartRegisters(std::vector<RegisterMemory> memories) {
        Timing timing;
        timing.keepAlive = 300ms;
        // Starts the registers with a 300 ms keep-alive and waits until every one is on line
        // before the test goes on.
        EmulatedShop::StartRegisters(SignOnAtPowerUp(std::move(memories)), timing, 38400);
        ASSERT_TRUE(portsWritten);
        ASSERT_TRUE(RunUntil([&] { return AllOnLine(); }));
    }
    // Narrows the base RunUntil to a 30-second default limit.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
        return EmulatedShop::RunUntil(done, limit);
    }

    // The run ends when the last line has gone; the register may still be
    // taking it. The first difference left once it has, or nothing.
    std::string Holds(int ecr, const Check& check, const RegisterMemory& wanted) {
        std::string difference;
        // The assignment inside the predicate keeps the latest difference, so after a timeout the
        // caller sees what was still wrong. The result of RunUntil itself is not needed.
        RunUntil([&] { return (difference = check(emulator->memory(ecr), wanted)).empty(); }, 3s);
        return difference;
    }

    // A Configure menu item with the given registers ticked, to the end of
    // the run.
    void Configure(CommandCode code, std::vector<int> ecrs, bool wait = true) {
        // Opens the selection for this command, ticks exactly the listed registers among 1 to 8
        // and confirms with password "0". Passing wait = false returns at once, so a test can act
        // while the run is going.
        station->ChooseTargetsForWrite(code);
        ASSERT_TRUE(station->selection().Visible());
        for (int ecr = 1; ecr <= 8; ++ecr)
            station->selection().SetTicked(ecr,
                                           std::find(ecrs.begin(), ecrs.end(), ecr) != ecrs.end());
        station->selection().EnterPassword("0");
        station->ConfirmSelection();
        if (wait) {
            // On timeout, the failure message shows the monitor's transfer status line.
            ASSERT_TRUE(RunUntil([&] { return Idle(); }, 60s))
                << station->monitor().Line(MonitorLine::TransferStatus);
        }
    }
};

// One programming mode; name becomes the instantiated test's suffix, and check is what that mode
// must leave in memory.
struct ModeCase {
    const char* name;
    CommandCode code;
    Check check;
};

class EveryMode : public ProgrammingOverPty, public ::testing::WithParamInterface<ModeCase> {};

// The register starts from Shop(0) while the image holds Shop(1), so every field the mode sends
// has to change for the check to pass.
TEST_P(EveryMode, LeavesTheRegisterHoldingTheImage) {
    const RegisterMemory wanted = Shop(1);
    StartRegisters({Shop(0)});
    PutIntoImage(wanted, station->image());
    Configure(GetParam().code, {1});
    EXPECT_EQ(Holds(1, GetParam().check, wanted), "");
    EXPECT_EQ(station->monitor().Line(MonitorLine::TransferStatus), "PROG Completed ");
    // Exactly one info message, the reminder shown when the command is chosen.
    EXPECT_TRUE(ui.infos.size() == 1 && ui.infos[0] == "Be shure that ECR's have been zeroed!");
    EXPECT_TRUE(station->menus().ConfigureEnabled());
    EXPECT_FALSE(station->progress().Visible());
    // The closing line came.
    EXPECT_TRUE(RunUntil([&] { return !emulator->status(1).programmingSession; }, 2s));
}

// Pairs each Configure command with the check for the areas it writes; PluPrices uses the
// price-only PLU check.
INSTANTIATE_TEST_SUITE_P(
    Modes, EveryMode,
    ::testing::Values(ModeCase{"Header", Command::ConfigureHeader, CheckHeader},
                      ModeCase{"Messages", Command::ConfigureMessages, CheckMessages},
                      ModeCase{"VatRates", Command::ConfigureVatRates, CheckVat},
                      ModeCase{"Cashiers", Command::ConfigureCashiers, CheckCashiers},
                      ModeCase{"Departments", Command::ConfigureDepartments, CheckDepartments},
                      ModeCase{"Plu", Command::ConfigurePlu,
                               [](const auto& h, const auto& w) { return CheckPlus(h, w, false); }},
                      ModeCase{"Options", Command::ConfigureOptions, CheckOptions},
                      ModeCase{"Currencies", Command::ConfigureCurrencies, CheckTenders},
                      ModeCase{"PluPrices", Command::ConfigurePluPrices,
                               [](const auto& h, const auto& w) { return CheckPlus(h, w, true); }},
                      ModeCase{"AllData", Command::ConfigureAllData,
                               [](const auto& h, const auto& w) {
                                   // Concatenates the area checks, so the first non-empty result
                                   // names the first mismatch found in this order.
                                   return CheckPlus(h, w, false) + CheckDepartments(h, w) +
                                          CheckMessages(h, w) + CheckCashiers(h, w) +
                                          CheckOptions(h, w) + CheckTenders(h, w);
                               }}),
    [](const auto& info) { return std::string(info.param.name); });

// Both registers start identical and are programmed in one run, so they must end with the same
// memory and must have heard the same line sequence.
TEST_F(ProgrammingOverPty, TwoRegistersAtOnce) {
    const RegisterMemory wanted = Shop(1);
    StartRegisters({Shop(0), Shop(0)});
    PutIntoImage(wanted, station->image());
    Configure(Command::ConfigureAllData, {1, 2});
    for (int ecr = 1; ecr <= 2; ++ecr) {
        EXPECT_EQ(Holds(
                      ecr,
                      [](const auto& h, const auto& w) {
                          return CheckPlus(h, w, false) + CheckDepartments(h, w) +
                                 CheckCashiers(h, w);
                      },
                      wanted),
                  "")
            << "register " << ecr;
    }
    // Both heard the same lines in the same order from the opening line on
    // (leaving out the lone CRs that answer a register's signs of life).
    auto heard = [&](int ecr) {
        // Searches from the end for the last "627=0=K", so only the most recent run counts, and
        // returns nothing if that line never came.
        const auto all = emulator->status(ecr).linesReceived;
        const auto opening = std::find(all.rbegin(), all.rend(), "627=0=K");
        std::vector<std::string> lines;
        if (opening == all.rend()) return lines;
        // opening.base() - 1 is the forward position of that same line. For example, {a,
        // "627=0=K", b, "", c} gives {"627=0=K", b, c}.
        for (auto line = opening.base() - 1; line < all.end(); ++line)
            if (!line->empty()) lines.push_back(*line);
        return lines;
    };
    // Both have taken the closing line.
    EXPECT_TRUE(RunUntil(
        [&] {
            return !emulator->status(1).programmingSession &&
                   !emulator->status(2).programmingSession;
        },
        3s));
    const auto one = heard(1);
    const auto two = heard(2);
    EXPECT_FALSE(one.empty());
    // Counts the common prefix; equality needs both lists to end exactly there.
    std::size_t same = 0;
    while (same < one.size() && same < two.size() && one[same] == two[same])
        ++same;
    EXPECT_TRUE(same == one.size() && same == two.size())
        << "first difference at " << same << " of " << one.size() << " and " << two.size() << ": "
        << (same < one.size() ? one[same] : "(end)") << " | "
        << (same < two.size() ? two[same] : "(end)");
    // failedEcr is indexed by register number; neither register may be marked failed.
    EXPECT_TRUE(station->failedEcr()[1] == false && station->failedEcr()[2] == false);
}

// Waits for the run to be under way, with some lines out.
bool Playing(Station& station) {
    // A run counts as under way once more than 300 lines have gone out.
    return station.ProgActive() && station.programming().run().progLine > 300;
}

// The register has taken some lines of the run and has more than half of
// them still to take.
bool Midway(Station& station, int ecr) {
    // For example, with 2000 lines in the run this holds while register 1's next line is between
    // 301 and 999.
    const ProgrammingRun& run = station.programming().run();
    return station.ProgActive() && run.nextLine[ecr] > 300 &&
           run.nextLine[ecr] < run.lines.size() / 2;
}

TEST_F(ProgrammingOverPty, ARegisterThatRefusesDropsOutAndTheOtherCompletes) {
    const RegisterMemory wanted = Shop(1);
    StartRegisters({Shop(0), Shop(0)});
    PutIntoImage(wanted, station->image());
    Configure(Command::ConfigurePlu, {1, 2}, false);
    // The registers take their lines each at its own pace: the refusal is
    // armed while register 1 itself has most of the file still to take, so
    // that a line of the run, not nothing, is refused.
    ASSERT_TRUE(RunUntil([&] { return Midway(*station, 1); }));
    // Register 1 refuses the next line it is sent.
    emulator->refuseNext(1);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 60s));
    EXPECT_EQ(ui.infos.back(), "Error on ECR : 1. ");
    EXPECT_EQ(Holds(2, PluCheck, wanted), "");
    // Register 1 was left part-way, so its PLUs must not all match.
    EXPECT_NE(CheckPlus(emulator->memory(1), wanted, false), "");
    EXPECT_EQ(station->monitor().Line(MonitorLine::TransferStatus), "PROG Completed ");
}

TEST_F(ProgrammingOverPty, AnUnpluggedRegisterDropsOutAndTheOtherCompletes) {
    const RegisterMemory wanted = Shop(1);
    StartRegisters({Shop(0), Shop(0)});
    PutIntoImage(wanted, station->image());
    // Lowers the silence limit so register 2's silence is noticed well within the 60-second wait
    // below.
    station->programming().run().silenceLimit = 1500ms;
    Configure(Command::ConfigurePlu, {1, 2}, false);
    ASSERT_TRUE(RunUntil([&] { return Playing(*station); }));
    // "Fail On" names the register from its failure until the run ends and
    // "Error on" replaces it. When the other register is through before the
    // silence is noticed, both happen in the same turn of the loop, so the
    // line is read as the operator sees it under the box.
    std::vector<std::string> failOnUnderTheBox;
    // Called each time an info box is shown; records the Fail On line at that moment.
    ui.onInfo = [&](const std::string&) {
        failOnUnderTheBox.push_back(station->monitor().Line(MonitorLine::FailOn));
    };
    emulator->unplug(2);
    // Idle alone could come before the info box, so the wait also needs at least one recorded
    // line.
    ASSERT_TRUE(RunUntil([&] { return Idle() && !failOnUnderTheBox.empty(); }, 60s));
    EXPECT_EQ(ui.infos.back(), "Error on ECR : 2. ");
    EXPECT_EQ(failOnUnderTheBox, std::vector<std::string>{"Fail On  ECR : 2. "});
    EXPECT_EQ(station->monitor().Line(MonitorLine::FailOn), "");
    EXPECT_EQ(Holds(1, PluCheck, wanted), "");
}

// Register memory holds a sale on PLU 5, so the run sends only the changed fields. Indices 9, 99,
// 147 and 150 are PLUs 10, 100, 148 and 151, which is why 10, 100 and 148 appear in the file
// below.
TEST_F(ProgrammingOverPty, WithSalesInMemoryOnlyTheDifferencesGo) {
    RegisterMemory held = Shop(0);
    held.plus[4].soldQuantity = 2000; // the day's sales are in: the memory is not clear
    RegisterMemory wanted = held;
    wanted.plus[9].description = "CHANGED";
    wanted.plus[99].price = 777;
    wanted.plus[147].barCode = "";
    // Flipping open price with price 0 is a change in a PLU other than the three whose lines are
    // searched for.
    wanted.plus[150].openPrice = !wanted.plus[150].openPrice;
    wanted.plus[150].price = 0;
    StartRegisters({held});
    PutIntoImage(wanted, station->image());
    Configure(Command::ConfigurePlu, {1});
    const auto dumps = emulator->status(1).dumpsSent;
    // The run must have sent dump 927 to the register.
    EXPECT_NE(std::find(dumps.begin(), dumps.end(), 927), dumps.end()) << "no verification read";
    EXPECT_EQ(Holds(1, PluCheck, wanted), "");
    // One short section per change, no PLU sent whole.
    const std::string file = folder.Read("prog1.out");
    // A file this short cannot hold even one whole PLU of the 200.
    EXPECT_LT(file.size(), 200u) << file;
    EXPECT_NE(file.find("611=\r\n10=\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("612=\r\n100=\r\n777=\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("617=\r\n148=\r\n0==\r\n"), std::string::npos) << file;
}

// Aborts mid-run and checks that the register leaves the programming section and can be programmed
// again from the start.
TEST_F(ProgrammingOverPty, AbortStopsTheRunAndTheRegisterStaysUsable) {
    const RegisterMemory wanted = Shop(1);
    StartRegisters({Shop(0)});
    PutIntoImage(wanted, station->image());
    Configure(Command::ConfigureAllData, {1}, false);
    ASSERT_TRUE(RunUntil([&] { return Playing(*station); }));
    // The queued yes answers the question Abort asks before stopping.
    ui.answers = {true};
    station->QueueCommand(Command::Abort);
    station->DispatchCommand();
    ASSERT_TRUE(RunUntil([&] { return Idle(); }, 10s));
    // The register must have received "=KXK", the line the scripted abort test also expects after
    // an abort.
    ASSERT_TRUE(RunUntil(
        [&] {
            const auto lines = emulator->status(1).linesReceived;
            return std::find(lines.begin(), lines.end(), "=KXK") != lines.end();
        },
        5s));
    EXPECT_TRUE(station->menus().ConfigureEnabled());
    EXPECT_NE(CheckPlus(emulator->memory(1), wanted, false), "");
    // Programming again goes to the end.
    Configure(Command::ConfigurePlu, {1});
    EXPECT_EQ(Holds(1, PluCheck, wanted), "");
    // One reminder per Configure and no error info, so the abort adds no message of its own.
    EXPECT_EQ(ui.infos.size(), 2u);
}

// No registers are chosen at first, so SendPlu opens the selection. Image PLU 42 is emulator
// plus[41].
TEST_F(ProgrammingOverPty, ThePluEditorSendsOnePlu) {
    StartRegisters({Shop(0), Shop(0)});
    PutIntoImage(Shop(0), station->image());
    Plu& plu = station->image().Plus[42];
    plu.Descr = "EDITED";
    plu.Price = 4242;
    plu.MajorDept = 6;
    plu.SingleItem = 1;
    plu.BarCode = "4006381333931";
    station->SendPlu(42);
    station->FastLoop();
    ASSERT_TRUE(station->selection().Visible());
    station->selection().EnterPassword("0");
    station->ConfirmSelection();
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    for (int ecr = 1; ecr <= 2; ++ecr) {
        // The bar code is the last line of the file.
        RunUntil([&] { return !emulator->memory(ecr).plus[41].barCode.empty(); }, 3s);
        const auto item = emulator->memory(ecr).plus[41];
        EXPECT_EQ(item.description, "EDITED");
        EXPECT_EQ(item.price, 4242);
        EXPECT_EQ(item.department, 6);
        EXPECT_TRUE(item.singleItem);
        EXPECT_EQ(item.barCode, "4006381333931") << folder.Read("prog1.out");
        // The neighbouring PLU 41 keeps Shop(0)'s text, so only PLU 42 was sent.
        EXPECT_EQ(emulator->memory(ecr).plus[40].description, Shop(0).plus[40].description);
    }
    // The registers stay chosen: the next click sends at once.
    station->image().Plus[43].Price = 4343;
    station->SendPlu(43);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_TRUE(RunUntil([&] { return emulator->memory(2).plus[42].price == 4343; }, 3s));
}

// What a verification read found describes the register at that moment:
// after programming (or editing) it no longer does, so the next PLU command
// reads again rather than trust it.
TEST_F(ProgrammingOverPty, EachPluCommandVerifiesAgain) {
    // The sale on PLU 5 makes the run compare and send differences, which requires the read that
    // is counted at the end.
    RegisterMemory held = Shop(0);
    held.plus[4].soldQuantity = 2000;
    RegisterMemory wanted = held;
    wanted.plus[99].price = 777;
    StartRegisters({held});
    PutIntoImage(wanted, station->image());
    Configure(Command::ConfigurePlu, {1});
    ASSERT_EQ(Holds(1, PluCheck, wanted), "");
    // The operator puts the old price back.
    station->image().Plus[100].Price = held.plus[99].price;
    Configure(Command::ConfigurePlu, {1});
    EXPECT_EQ(Holds(1, PluCheck, held), "");
    const auto dumps = emulator->status(1).dumpsSent;
    // One 927 dump per command, two in all.
    EXPECT_EQ(std::count(dumps.begin(), dumps.end(), 927), 2);
}

// The refusal is armed once register 1 enters PluVerify. The command is then dropped with nothing
// pending and no file written, and the next command begins again with its own read.
TEST_F(ProgrammingOverPty, AFailedVerificationDropsTheCommandAndTheNextOneStartsOver) {
    RegisterMemory held = Shop(0);
    held.plus[4].soldQuantity = 2000;
    RegisterMemory wanted = held;
    wanted.plus[9].description = "CHANGED";
    StartRegisters({held});
    PutIntoImage(wanted, station->image());
    Configure(Command::ConfigurePlu, {1}, false);
    ASSERT_TRUE(
        RunUntil([&] { return station->Context(1).transferState == ReaderPhase::PluVerify; }));
    emulator->refuseNext(1);
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    EXPECT_EQ(ui.infos.back(), "Error on ECR : 1. ");
    EXPECT_EQ(station->programming().run().VerifyPending, 0);
    EXPECT_FALSE(folder.Exists("prog1.out"));
    Configure(Command::ConfigurePlu, {1});
    EXPECT_EQ(Holds(1, PluCheck, wanted), "");
    // A single changed description needs only a short file.
    EXPECT_LT(folder.Read("prog1.out").size(), 100u);
}

// The refusal is armed before the command, so it hits the first thing sent, and the register's
// messages stay as in Shop(0).
TEST_F(ProgrammingOverPty, ARegisterThatRefusesItsTypeReadIsNotProgrammed) {
    StartRegisters({Shop(0)});
    PutIntoImage(Shop(1), station->image());
    emulator->refuseNext(1);
    Configure(Command::ConfigureMessages, {1});
    EXPECT_EQ(ui.infos.back(), "Error on ECR : 1. ");
    EXPECT_FALSE(folder.Exists("prog1.out"));
    EXPECT_EQ(CheckMessages(emulator->memory(1), Shop(0)), "");
}

struct FiscalHeaderCase {
    const char* name;
    const char* serviceCode;
    bool fiscalLinesWritten;
};

class FiscalHeaderOverPty : public ProgrammingOverPty,
                            public ::testing::WithParamInterface<FiscalHeaderCase> {};

// A fiscal register with a password: the first four lines need the service
// code, the others go as on any register.
TEST_P(FiscalHeaderOverPty, LinesOneToFourNeedTheServiceCode) {
    RegisterMemory held = Shop(0);
    held.options.fiscal = true;
    held.password = "1234";
    const RegisterMemory wanted = Shop(1);
    StartRegisters({held});
    PutIntoImage(wanted, station->image());
    ui.answers = {true}; // "Write on Fiscal Memory?"
    station->ChooseTargetsForWrite(Command::ConfigureHeader);
    // The register is fiscal, so the selection shows the service code field.
    ASSERT_TRUE(station->selection().ServiceCodeShown());
    station->selection().EnterPassword("1234");
    station->selection().EnterService(GetParam().serviceCode);
    station->ConfirmSelection();
    ASSERT_TRUE(RunUntil([&] { return Idle(); }));
    ASSERT_EQ(ui.questions, (std::vector<std::string>{"Write on Fiscal Memory?"}));
    ASSERT_TRUE(
        RunUntil([&] { return emulator->memory(1).headerLines[4] == wanted.headerLines[4]; }, 3s));
    const RegisterMemory after = emulator->memory(1);
    for (std::size_t line = 0; line < 4; ++line)
        EXPECT_EQ(after.headerLines[line],
                  GetParam().fiscalLinesWritten ? wanted.headerLines[line] : held.headerLines[line])
            << "line " << line + 1;
    EXPECT_EQ(ui.infos, (std::vector<std::string>{"Be shure that ECR's have been zeroed!"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, FiscalHeaderOverPty,
                         ::testing::Values(FiscalHeaderCase{"RightServiceCode", "73184", true},
                                           FiscalHeaderCase{"WrongServiceCode", "73185", false},
                                           FiscalHeaderCase{"NoServiceCode", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
