// How fast the simulation plays the shop: a million steps (500 seeds of
// 2,000), every step's invariants judged, as `vemo_simulate --keep-going`
// plays them. The goal is a million steps in under 90 s of wall time on one
// core with the oracle that judges the money; the CPU time is printed
// beside it, since a loaded machine stretches only the former, and the
// resyncs per thousand steps, which say how often the oracle had to take
// the figures as they stood.
#include "Simulation.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

} // namespace

int main() {
    constexpr uint64_t Seeds = 500;
    constexpr std::size_t StepsPerSeed = 2000;
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    std::size_t steps = 0;
    std::size_t violations = 0;
    std::size_t resyncs = 0;
    std::size_t bookingResyncs = 0;
    for (uint64_t seed = 1; seed <= Seeds; ++seed) {
        const vemo::simulation::RunResult result =
            vemo::simulation::Simulation::RunSeed(seed, StepsPerSeed, true);
        steps += result.steps;
        violations += result.violations;
        resyncs += result.resyncs;
        bookingResyncs += result.bookingResyncs;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuStart;
    std::printf("simulation: %zu steps of %llu seeds in %.1f s wall, %.1f s CPU: %.0f steps/s "
                "(%.0f per CPU second); %zu violations\n",
                steps, static_cast<unsigned long long>(Seeds), wall, cpu,
                static_cast<double>(steps) / wall, static_cast<double>(steps) / cpu, violations);
    std::printf(
        "resyncs: %.2f per thousand steps (%.2f of all bookings, the rest of one register's "
        "articles or chain)\n",
        1000.0 * static_cast<double>(resyncs) / static_cast<double>(steps),
        1000.0 * static_cast<double>(bookingResyncs) / static_cast<double>(steps));
    std::printf("target: 1000000 steps in under 90 s of wall time: %s\n",
                steps >= 1000000 && wall < 90.0 ? "met" : "not met");
    return 0;
}
