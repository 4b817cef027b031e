#pragma once

// What the station's benchmarks share: the thread's CPU clock, and the
// station wired to emulated registers over pseudo-terminals, driven as the
// window drives it (the fast timer's turn, then the idle hook's, the thread
// sleeping in between; the one-second tick).
#include "BenchClock.h"
#include "ScriptedOperator.h"
#include "TempFolder.h"

#include "engine/Station.h"
#include "engine/SystemClock.h"
#include "engine/VemoInterfLink.h"
#include "engine/programming/ProgrammingJob.h"
#include "sim/RegisterEmulator.h"

#include "VemoInterf.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bench {

class StationRun {
public:
    StationRun(std::vector<vemo::sim::RegisterMemory> registers, int baudRate) {
        std::vector<vemo::sim::RegisterEmulator::RegisterSetup> setups;
        for (auto& memory : registers) setups.push_back({std::move(memory), true});
        emulator = std::make_unique<vemo::sim::RegisterEmulator>(std::move(setups),
                                                                 vemo::sim::EmulatedRegister::Timing{});
        std::filesystem::copy_file(VEMO_SHIPPED_CHARACTER_TABLE, folder.File("ecrprog.chr"));
        emulator->writePortsFile(folder.Dir(), baudRate);
        station = std::make_unique<Station>(folder.Dir(), folder.Dir(), ui, link, clock);
        station->Start();
    }
    ~StationRun() {
        station.reset();
        EcrClose(0);
        emulator.reset();
    }
    StationRun(const StationRun&) = delete;
    StationRun& operator=(const StationRun&) = delete;

    // Runs the main loop until done() holds or the limit passes.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        const auto deadline = Clock::now() + limit;
        auto nextTick = Clock::now();
        auto nextSecond = Clock::now() + std::chrono::seconds(1);
        while (Clock::now() < deadline) {
            station->FastLoop();
            station->AppIdle();
            if (done()) return true;
            if (Clock::now() >= nextSecond) {
                station->ShowTime();
                nextSecond += std::chrono::seconds(1);
            }
            nextTick += tick.count() > 0 ? tick : std::chrono::microseconds(station->PollInterval());
            if (nextTick < Clock::now()) nextTick = Clock::now();
            std::this_thread::sleep_until(nextTick);
        }
        return false;
    }
    // The fast timer's period; zero: the pace the station asks for.
    std::chrono::microseconds tick{0};

    bool Idle() const {
        return !station->DumpActive() && !station->ProgActive() && !station->CommandPending() &&
               station->programming().run().wait == ProgrammingRun::Wait::None;
    }
    bool AllOnLine() const {
        for (int n = 1; n <= emulator->registerCount(); ++n)
            if (!station->Online(n)) return false;
        return Idle();
    }
    // Every register sends at its line's pace from now on.
    void Throttle() {
        for (int n = 1; n <= emulator->registerCount(); ++n) emulator->throttle(n, true);
    }
    // Bytes on register n's wire so far, both ways.
    std::size_t WireBytes(int number) const {
        const auto status = emulator->status(number);
        std::size_t bytes = status.bytesSent;
        for (const std::string& line : status.linesReceived) bytes += line.size() + 1;
        return bytes;
    }

    TempFolder folder;
    VemoInterfLink link;
    SystemClock clock;
    ScriptedOperator ui;
    std::unique_ptr<vemo::sim::RegisterEmulator> emulator;
    std::unique_ptr<Station> station;
};

} // namespace bench
