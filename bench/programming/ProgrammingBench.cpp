// Figures of programming against emulated registers over pseudo-terminals,
// the registers answering at the pace of a 38400 baud line:
//  - "Configure > All Data" of 3500 PLUs into two registers at once: the
//    wall time of playing the file against the time its bytes need on the
//    wire (both ways, 11 bits a byte), and the station's CPU meanwhile;
//  - "Configure > PLU" into one register that differs from the image in 10
//    of 3500 PLUs: the verification read and the differences, against
//    sending every PLU.
// The station is driven as the window drives it: the fast timer at the
// pace the station asks for, and the idle hook after it.
#include "StationBenchRun.h"

#include "engine/programming/ConfigureCommands.h"

#include <cstdio>
#include <string>

using namespace std::chrono_literals;
using bench::Clock;
using bench::Seconds;
using bench::StationRun;
using bench::ThreadCpuSeconds;
using vemo::sim::RegisterMemory;

namespace {

constexpr int BaudRate = 38400;
constexpr int PluCount = 3500;

RegisterMemory Register(int number, bool sales) {
    RegisterMemory m;
    m.name = "TILL " + std::to_string(number);
    m.model.pluCount = PluCount;
    m.model.departmentCount = 8;
    m.model.currencyCount = 2;
    m.model.tenderTableInUse = true;
    m.model.barCodeEnabled = true;
    m.resizeToModel();
    for (int i = 0; i < PluCount; ++i) {
        auto& plu = m.plus[static_cast<std::size_t>(i)];
        plu.description = "OLD" + std::to_string(i + 1);
        plu.department = i % 8;
        plu.price = (i + 1) * 10;
        plu.soldQuantity = sales ? (i % 13) * 1000 : 0;
        plu.barCode = std::to_string(8000000000000LL + i);
    }
    return m;
}

// The shop's data as the operator loaded it.
void FillImage(EcrConfigImage& image, const std::string& prefix) {
    for (int n = 1; n <= PluCount; ++n) {
        Plu& plu = image.Plus[n];
        plu.Descr = prefix + std::to_string(n);
        plu.Price = n * 10;
        plu.MajorDept = static_cast<uint8_t>((n - 1) % 8);
        plu.OpenPrice = 0;
        plu.SingleItem = 0;
        plu.BarCode = std::to_string(8000000000000LL + n - 1);
    }
    image.PluInUse = PluCount;
}

// Chooses every register for a Configure command, as the dialog's OK does
// with no password.
void Configure(StationRun& run, CommandCode code) {
    run.station->ChooseTargetsForWrite(code);
    run.station->selection().EnterPassword("0");
    run.station->ConfirmSelection();
}

// The lines of "prog1.out" on the wire: each line cut into pieces of 16
// bytes, each piece followed by its CR and answered by the register's CR.
std::size_t LineBytes(const std::string& file) {
    std::size_t bytes = 0;
    std::size_t start = 0;
    while (start < file.size()) {
        std::size_t end = file.find("\r\n", start);
        if (end == std::string::npos) end = file.size();
        const std::size_t length = end - start;
        const std::size_t pieces = length == 0 ? 1 : (length + 15) / 16;
        bytes += length + 2 * pieces;
        start = end + 2;
    }
    return bytes;
}

struct Played {
    bool ended = false;
    double commandWall = 0; // from OK to the end, reads included
    double playWall = 0;    // while the file was being played
    double playCpu = 0;
    int32_t lines = 0;
};

Played Play(StationRun& run, CommandCode code) {
    Played played;
    const auto started = Clock::now();
    Configure(run, code);
    if (!run.RunUntil([&] { return run.station->ProgActive(); }, 300s)) return played;
    const auto playing = Clock::now();
    const double cpuBefore = ThreadCpuSeconds();
    played.lines = run.station->programming().run().ProgLineTotal;
    played.ended = run.RunUntil([&] { return run.Idle(); }, 900s);
    played.playWall = Seconds(Clock::now() - playing);
    played.commandWall = Seconds(Clock::now() - started);
    played.playCpu = ThreadCpuSeconds() - cpuBefore;
    return played;
}

int AllDataIntoTwo(std::chrono::microseconds tick) {
    StationRun run({Register(1, false), Register(2, false)}, BaudRate);
    run.SetTick(tick);
    if (!run.RunUntil([&] { return run.AllOnLine(); }, 30s)) {
        std::printf("registers did not come on line\n");
        return 1;
    }
    FillImage(run.station->image(), "NEW");
    run.Throttle();
    const Played played = Play(run, Command::ConfigureAllData);
    const std::string file = run.folder.Read("prog1.out");
    const double lineBound = static_cast<double>(LineBytes(file)) * 11.0 / BaudRate;
    const auto held = run.emulator->memory(2).plus[PluCount - 1].description;
    std::printf(
        "Configure > All Data, %d PLUs, two registers at %d baud, fast timer %s: %s%s\n", PluCount,
        BaudRate,
        tick.count() > 0 ? (std::to_string(tick.count()) + " us").c_str() : "at the station's pace",
        played.ended ? "ended" : "DID NOT END", held == "NEW3500" ? "" : ", register 2 INCOMPLETE");
    std::printf("  lines played           %d (+ opening and closing)\n", played.lines);
    std::printf("  line-rate bound        %.2f s (lines and their CRs, the register's CRs)\n",
                lineBound);
    std::printf("  playing, wall time     %.2f s (%.1f %% over the line bound)\n", played.playWall,
                (played.playWall / lineBound - 1) * 100);
    std::printf("  whole command          %.2f s (type read included)\n", played.commandWall);
    std::printf("  station CPU            %.3f s (%.2f %% of one core)\n", played.playCpu,
                played.playCpu / played.playWall * 100);
    return played.ended && held == "NEW3500" ? 0 : 1;
}

// The PLUs sent whole to a register whose sales memory is clear.
Played FullIntoOne(std::chrono::microseconds tick) {
    Played full;
    StationRun run({Register(1, false)}, BaudRate);
    run.SetTick(tick);
    if (!run.RunUntil([&] { return run.AllOnLine(); }, 30s)) return full;
    FillImage(run.station->image(), "OLD");
    run.Throttle();
    full = Play(run, Command::ConfigurePlu);
    const double lineBound =
        static_cast<double>(LineBytes(run.folder.Read("prog1.out"))) * 11.0 / BaudRate;
    std::printf(
        "Configure > PLU, %d PLUs sent whole (sales memory clear), fast timer %s: %s\n", PluCount,
        tick.count() > 0 ? (std::to_string(tick.count()) + " us").c_str() : "at the station's pace",
        full.ended ? "ended" : "DID NOT END");
    std::printf("  lines played           %d\n", full.lines);
    std::printf("  line-rate bound        %.2f s\n", lineBound);
    std::printf("  playing, wall time     %.2f s (%.1f %% over the line bound)\n", full.playWall,
                (full.playWall / lineBound - 1) * 100);
    std::printf("  whole command          %.2f s\n", full.commandWall);
    std::printf("  station CPU            %.3f s (%.2f %% of one core)\n", full.playCpu,
                full.playCpu / full.playWall * 100);
    return full;
}

// Ten PLUs changed: the verification read and the differences, then the
// same image sent whole to a register whose sales memory is clear.
int TenChangedPlus() {
    Played differential;
    {
        StationRun run({Register(1, true)}, BaudRate);
        if (!run.RunUntil([&] { return run.AllOnLine(); }, 30s)) return 1;
        FillImage(run.station->image(), "OLD");
        for (int n = 1; n <= 10; ++n)
            run.station->image().Plus[n * 300].Descr = "CHANGED" + std::to_string(n);
        run.Throttle();
        differential = Play(run, Command::ConfigurePlu);
        std::printf(
            "Configure > PLU, 10 of %d PLUs changed, sales in memory (verification read, then the "
            "differences): %s\n",
            PluCount, differential.ended ? "ended" : "DID NOT END");
        std::printf("  lines played           %d\n", differential.lines);
        std::printf("  whole command          %.2f s (of which playing %.2f s)\n",
                    differential.commandWall, differential.playWall);
    }
    const Played full = FullIntoOne(std::chrono::microseconds{0});
    std::printf("  differential saves     %d lines (%.1f %%), %.2f s (%.1f %%)\n",
                full.lines - differential.lines,
                100.0 * (full.lines - differential.lines) / full.lines,
                full.commandWall - differential.commandWall,
                100.0 * (full.commandWall - differential.commandWall) / full.commandWall);
    return differential.ended && full.ended ? 0 : 1;
}

} // namespace

// No argument runs all; "alldata", "alldata-1ms" (the fast timer at 1 ms
// whatever the station asks), "differential" or "full-1ms" runs one.
int main(int argc, char** argv) {
    const std::string which = argc > 1 ? argv[1] : "";
    int result = 0;
    if (which.empty() || which == "alldata") result |= AllDataIntoTwo(std::chrono::microseconds{0});
    if (which.empty() || which == "alldata-1ms")
        result |= AllDataIntoTwo(std::chrono::microseconds{1000});
    if (which.empty() || which == "differential") result |= TenChangedPlus();
    if (which.empty() || which == "full-1ms")
        result |= FullIntoOne(std::chrono::microseconds{1000}).ended ? 0 : 1;
    return result;
}
