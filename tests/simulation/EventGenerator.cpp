/*
 * Draws the next Event from one SimRandom, steered by the World as it stands: whether the
 * selection dialog is open, each register's power and answering, the report buttons, running
 * transfers and the open table. Next first gives an open dialog a chance to be answered. Otherwise
 * it picks a register event or a station event, then attaches a random wait. With the same seed
 * and the same World states, the sequence of events is repeated.
 */
#include "EventGenerator.h"

#include "Shop.h"
#include "World.h"

#include "engine/CommandCode.h"
#include "engine/programming/ConfigureCommands.h"

namespace vemo::simulation {
namespace {

using Kind = Event::Kind;

// Relative weights of what happens next.
struct Weighted {
    Kind kind;
    // The chance of a kind is its weight divided by the sum of all weights in its list.
    unsigned weight;
};

// Each list is drawn from with Pick, which indexes it with Below(N). A code listed twice, as in
// kReports, is therefore chosen twice as often.
constexpr int kGetData[] = {Command::GetPlu,       Command::GetDepartments, Command::GetCashiers,
                            Command::GetMessages,  Command::GetVatOptions,  Command::GetAllData,
                            Command::GetCurrencies};
constexpr int kConfigure[] = {Command::ConfigureHeader,      Command::ConfigureMessages,
                              Command::ConfigureVatRates,    Command::ConfigureCashiers,
                              Command::ConfigureDepartments, Command::ConfigurePlu,
                              Command::ConfigureOptions,     Command::ConfigureCurrencies,
                              Command::ConfigureAllData,     Command::ConfigurePluPrices};
// The PLU report reads three dumps of 16 KB: it comes up half as often.
constexpr int kReports[] = {Command::TotalSalesReport,  Command::TotalSalesReport,
                            Command::DepartmentsReport, Command::DepartmentsReport,
                            Command::CashiersReport,    Command::CashiersReport,
                            Command::PluSalesReport};

} // namespace

Event EventGenerator::Next(const World& world) {
    const Station& station = world.station();
    Event event;
    // An open dialog is mostly answered soon, but registers go on meanwhile.
    if (station.selection().Visible() && random_.Chance(45)) {
        if (random_.Chance(90)) {
            event.kind = Kind::Confirm;
            // Ticks every register: bits 1 to Registers() are set and bit 0 is clear. For example,
            // with 4 registers (1<<5)-2 is 30.
            const int all = (1 << (world.Registers() + 1)) - 2;
            // The random subset may come out as 0, which is OK with no register ticked.
            event.number = random_.Chance(70) ? all : static_cast<int>(random_.Below(256)) & all;
        } else {
            event.kind = Kind::Cancel;
        }
    } else if (random_.Chance(72)) {
        event = AtRegister(world);
    } else {
        event = AtStation(world);
    }
    event.wait = Wait();
    return event;
}

Event EventGenerator::AtRegister(const World& world) {
    Event event;
    event.ecr = static_cast<int>(random_.Between(1, world.Registers()));
    const SimRegister& r = world.Register(event.ecr);
    // An off register that is not switched on here still falls through to the weighted list below.
    if (!r.On() && random_.Chance(60)) {
        event.kind = Kind::SwitchOn;
        return event;
    }
    if (r.On() && !r.Answering() && random_.Chance(50)) {
        event.kind = Kind::SpeakAgain;
        return event;
    }
    static constexpr Weighted kinds[] = {
        {Kind::Scan, 16},  {Kind::Keys, 14},       {Kind::Repeat, 5},    {Kind::Void, 6},
        {Kind::Total, 4},  {Kind::ReceiptLine, 2}, {Kind::OwnPlu, 2},    {Kind::UnknownCode, 1},
        {Kind::Refuse, 4}, {Kind::FallSilent, 2},  {Kind::SwitchOff, 2},
    };
    unsigned total = 0;
    for (const Weighted& w : kinds)
        total += w.weight;
    // The weights sum to 58. For example, pick 31 passes Scan (leaving 15) and Keys (leaving 1),
    // then lands on Repeat because 1 < 5.
    unsigned pick = static_cast<unsigned>(random_.Below(total));
    for (const Weighted& w : kinds) {
        if (pick < w.weight) {
            event.kind = w.kind;
            break;
        }
        pick -= w.weight;
    }
    // Scan and Keys index this list with Below(size), which assumes Shop offers at least one
    // sellable name.
    const std::vector<std::string> names = Shop::SellableNames();
    switch (event.kind) {
    case Kind::Scan:
        event.article = names[random_.Below(names.size())];
        break;
    case Kind::Keys:
        event.article = names[random_.Below(names.size())];
        if (random_.Chance(20)) event.quantity = static_cast<int>(random_.Between(2, 3));
        event.negate = random_.Chance(10);
        break;
    case Kind::OwnPlu:
        event.number = static_cast<int>(random_.Between(1, 24));
        break;
    case Kind::UnknownCode:
        event.number = static_cast<int>(random_.Between(1, 3));
        break;
    case Kind::Refuse:
        // The character itself is stored in number, which ToText prints back as 'E' or 'G'.
        event.number = random_.Chance(50) ? 'E' : 'G';
        event.late = random_.Chance(50);
        break;
    case Kind::FallSilent:
    case Kind::SwitchOff: {
        // At once, after the next byte or few (the ready that fetches a
        // message, the CR that asks for its next line), or in a frame.
        const unsigned roll = static_cast<unsigned>(random_.Below(100));
        // Rolls 0 to 39 give 0 bytes, rolls 40 to 69 give Between(1, 4) bytes, and the rest give
        // Between(5, 60).
        event.number = roll < 40   ? 0
                       : roll < 70 ? static_cast<int>(random_.Between(1, 4))
                                   : static_cast<int>(random_.Between(5, 60));
        break;
    }
    default:
        break;
    }
    return event;
}

Event EventGenerator::AtStation(const World& world) {
    const Station& station = world.station();
    const ReportState& reports = station.reports();
    Event event;
    // The order of these checks gives Save precedence over Zeroize, and Zeroize precedence over
    // Abort. Each falls through to the menu roll when its chance fails.
    if (reports.saveEnabled && random_.Chance(55)) {
        event.kind = Kind::SaveReport;
        return event;
    }
    if (reports.zeroEnabled && random_.Chance(60)) {
        event.kind = Kind::Zeroize;
        return event;
    }
    if ((station.DumpActive() || station.ProgActive()) && random_.Chance(8)) {
        event.kind = Kind::Abort;
        return event;
    }
    // The roll is split into bands of 45, 23, 16, 6, 5 and 5 for Report, GetData, Configure,
    // SaveConf, LoadConf and LoadTable.
    const unsigned roll = static_cast<unsigned>(random_.Below(100));
    if (roll < 45) {
        event.kind = Kind::Report;
        event.number = Pick(kReports);
    } else if (roll < 68) {
        event.kind = Kind::GetData;
        event.number = Pick(kGetData);
    } else if (roll < 84) {
        event.kind = Kind::Configure;
        event.number = Pick(kConfigure);
    } else if (roll < 90) {
        event.kind = Kind::SaveConf;
    } else if (roll < 95) {
        event.kind = Kind::LoadConf;
    } else {
        event.kind = Kind::LoadTable;
        // Always asks for the table that is not open now: table 2 while table 1 is open, otherwise
        // table 1.
        event.number = world.OpenTable() == 1 ? 2 : 1;
    }
    return event;
}

Micros EventGenerator::Wait() {
    // The roll is split into bands of 35, 40, 20 and 5, giving short, medium, long and very long
    // waits in milliseconds, in the ranges shown.
    const unsigned roll = static_cast<unsigned>(random_.Below(100));
    if (roll < 35) return static_cast<Micros>(random_.Between(5, 80)) * Millis;
    if (roll < 75) return static_cast<Micros>(random_.Between(100, 1500)) * Millis;
    if (roll < 95) return static_cast<Micros>(random_.Between(1500, 6000)) * Millis;
    return static_cast<Micros>(random_.Between(6000, 15000)) * Millis;
}

} // namespace vemo::simulation
