// The Total Sales report of eight registers at 38400 baud, run as the
// Reports menu and `vemo report totals --ecr 1,...,8` run it (the selection
// confirmed, then the chain of reads: options, tenders, totals), every
// register sending at its line's pace. The wall time from OK to the report
// is set against the time the bytes need on the wires (11 bits a byte):
// the lines work side by side, so the bound is the busiest line's; the sum
// over all lines is printed too.
#include "StationBenchRun.h"

#include <algorithm>
#include <cstdio>
#include <string>

using namespace std::chrono_literals;
using bench::Clock;
using bench::Seconds;
using bench::StationRun;
using vemo::sim::RegisterMemory;

namespace {

constexpr int BaudRate = 38400;
constexpr int Registers = 8;

RegisterMemory SellingRegister(int number) {
    RegisterMemory m = bench::ShopSizedRegister(number);
    m.totals.cashAmount = 10000 * number;
    m.totals.cashCount = static_cast<int16_t>(number);
    m.totals.dailyNetTotal = 10000 * number;
    for (std::size_t hour = 8; hour < 20; ++hour) {
        m.totals.hourReceipts[hour] = number;
        m.totals.hourAmount[hour] = 1000 * number;
    }
    return m;
}

} // namespace

int main() {
    std::vector<RegisterMemory> registers;
    for (int n = 1; n <= Registers; ++n)
        registers.push_back(SellingRegister(n));
    StationRun run(std::move(registers), BaudRate);
    if (!run.RunUntil([&] { return run.AllOnLine(); }, 60s)) {
        std::printf("registers did not come on line\n");
        return 1;
    }
    run.Throttle();
    std::vector<std::size_t> before;
    for (int n = 1; n <= Registers; ++n)
        before.push_back(run.WireBytes(n));
    Station& station = *run.station;
    const uint64_t reports = station.reports().raiseRequests;
    const auto started = Clock::now();
    station.QueueCommand(Command::TotalSalesReport);
    station.DispatchCommand();
    for (int n = 1; n <= Registers; ++n)
        station.selection().SetTicked(n, true);
    station.selection().EnterPassword("0");
    station.ConfirmSelection();
    const bool ended = run.RunUntil(
        [&] { return run.Idle() && station.reports().raiseRequests != reports; }, 120s);
    const double wall = Seconds(Clock::now() - started);
    std::size_t busiest = 0;
    std::size_t total = 0;
    for (int n = 1; n <= Registers; ++n) {
        const std::size_t bytes = run.WireBytes(n) - before[static_cast<std::size_t>(n - 1)];
        busiest = std::max(busiest, bytes);
        total += bytes;
    }
    const double bound = static_cast<double>(busiest) * 11.0 / BaudRate;
    const double serial = static_cast<double>(total) * 11.0 / BaudRate;
    std::printf("Total Sales report, %d registers at %d baud: %s\n", Registers, BaudRate,
                ended ? "made" : "NOT MADE");
    std::printf("  bytes on the wires     %zu (busiest line %zu)\n", total, busiest);
    std::printf(
        "  line-rate bound        %.3f s (busiest line; all lines one after another: %.3f s)\n",
        bound, serial);
    // The first request of each register waits for its sign of life, which
    // comes once a second: one second on top of the lines' own time.
    const double target = 1.3 * bound + 1.0;
    std::printf("  wall time              %.3f s (%.1f %% over the bound)\n", wall,
                (wall / bound - 1) * 100);
    std::printf("  target                 %.3f s (1.3 x the bound + 1 s): %s\n", target,
                wall <= target ? "met" : "NOT MET");
    return ended ? 0 : 1;
}
