// Figures of the station against emulated registers over pseudo-terminals:
//  - "Get Data > All Data" of a register holding 3500 PLUs, the register
//    sending at the pace of a 38400 baud line: the wall time of the read
//    against the time the bytes need on the wire (both ways, 11 bits a
//    byte), and the CPU the station's thread used meanwhile;
//  - the CPU of an idle station with eight open ports, registers on line.
// The station is driven as the window drives it: the 5 ms timer and the
// idle hook after it, one main-loop turn each.
#include "StationBenchRun.h"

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

RegisterMemory FullRegister(int number) {
    RegisterMemory m = bench::ShopSizedRegister(number);
    for (int i = 0; i < 3500; ++i) {
        auto& plu = m.plus[static_cast<std::size_t>(i)];
        plu.description = "ART" + std::to_string(i + 1);
        plu.department = i % 8;
        plu.price = (i + 1) * 10;
        plu.soldQuantity = (i % 13) * 1000;
        plu.barCode = std::to_string(8000000000000LL + i);
    }
    for (int c = 0; c < 20; ++c)
        m.cashiers[static_cast<std::size_t>(c)].name = "CASHIER " + std::to_string(c + 1);
    return m;
}

int AllDataRead() {
    StationRun run({FullRegister(1)}, BaudRate);
    if (!run.RunUntil([&] { return run.AllOnLine(); }, 20s)) {
        std::printf("register did not come on line\n");
        return 1;
    }
    run.emulator->throttle(1, true);
    const std::size_t bytesBefore = run.WireBytes(1);
    const double cpuBefore = ThreadCpuSeconds();
    const auto started = Clock::now();
    run.station->ChooseTargetsForRead(Command::GetAllData);
    run.station->ConfirmSelection();
    const bool ended = run.RunUntil([&] { return run.Idle(); }, 180s);
    const double wall = Seconds(Clock::now() - started);
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    const std::size_t bytes = run.WireBytes(1) - bytesBefore;
    const double bound = static_cast<double>(bytes) * 11.0 / BaudRate;
    const bool whole = run.station->image().Plus[3500].Descr.rfind("ART3500", 0) == 0;
    std::printf("Get Data > All Data, 3500 PLUs at %d baud: %s%s\n", BaudRate,
                ended ? "ended" : "DID NOT END", whole ? "" : ", image INCOMPLETE");
    std::printf("  bytes on the wire      %zu\n", bytes);
    std::printf("  line-rate bound        %.2f s\n", bound);
    std::printf("  wall time              %.2f s (%.1f %% over the bound)\n", wall,
                (wall / bound - 1) * 100);
    std::printf("  station CPU            %.3f s (%.2f %% of one core)\n", cpu, cpu / wall * 100);
    return ended && whole ? 0 : 1;
}

// The 5 ms timer alone, with nothing to run: what the wake-ups themselves
// cost on this machine, to set the station's own share apart.
void TimerAlone() {
    const double cpuBefore = ThreadCpuSeconds();
    const auto started = Clock::now();
    auto nextTick = started;
    while (Clock::now() - started < 10s) {
        nextTick += 5ms;
        std::this_thread::sleep_until(nextTick);
    }
    const double wall = Seconds(Clock::now() - started);
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    std::printf("The 5 ms timer alone, %.1f s:\n", wall);
    std::printf("  thread CPU             %.3f s (%.2f %% of one core)\n", cpu, cpu / wall * 100);
}

int IdleStation(bool followInterval) {
    std::vector<RegisterMemory> registers;
    for (int n = 1; n <= 8; ++n)
        registers.push_back(FullRegister(n));
    StationRun run(std::move(registers), BaudRate);
    if (!followInterval) run.SetTick(5ms);
    if (!run.RunUntil([&] { return run.AllOnLine(); }, 30s)) {
        std::printf("registers did not come on line\n");
        return 1;
    }
    const double cpuBefore = ThreadCpuSeconds();
    const auto started = Clock::now();
    run.RunUntil([] { return false; }, 10s);
    const double wall = Seconds(Clock::now() - started);
    const double cpu = ThreadCpuSeconds() - cpuBefore;
    int online = 0;
    for (int n = 1; n <= 8; ++n)
        online += run.station->Online(n) ? 1 : 0;
    std::printf("Idle station, eight open ports (%d registers on line), timer %s, %.1f s:\n",
                online, followInterval ? "at the station's PollInterval" : "fixed at 5 ms", wall);
    std::printf("  station CPU            %.3f s (%.2f %% of one core)\n", cpu, cpu / wall * 100);
    return online == 8 ? 0 : 1;
}

} // namespace

// No argument runs both; "read" or "idle" runs one.
int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    int failed = 0;
    if (only.empty() || only == "read") failed |= AllDataRead();
    if (only.empty() || only == "idle") {
        TimerAlone();
        failed |= IdleStation(false);
        failed |= IdleStation(true);
    }
    return failed;
}
