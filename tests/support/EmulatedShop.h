#pragma once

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

// Registers emulated on pseudo-terminals, a data folder holding their
// "Ports.txt" and the shipped character table, and a station on the real
// link library wired to them: what the line suites and the benchmarks share.
// A test fixture or a benchmark run derives from it; the station and the
// registers go when it does.
class EmulatedShop {
  public:
    using RegisterSetup = vemo::sim::RegisterEmulator::RegisterSetup;
    using Timing = vemo::sim::EmulatedRegister::Timing;

    EmulatedShop() = default;
    virtual ~EmulatedShop() { StopRegisters(); }
    EmulatedShop(const EmulatedShop&) = delete;
    EmulatedShop& operator=(const EmulatedShop&) = delete;

    // The registers alone, for a station in another process (`vemo`).
    void StartEmulator(std::vector<RegisterSetup> setups, const Timing& timing,
                       int baudRate = 9600) {
        emulator = std::make_unique<vemo::sim::RegisterEmulator>(std::move(setups), timing);
        std::filesystem::copy_file(VEMO_SHIPPED_CHARACTER_TABLE, folder.File("ecrprog.chr"),
                                   std::filesystem::copy_options::overwrite_existing);
        portsWritten = emulator->writePortsFile(folder.Dir(), baudRate);
    }
    static std::vector<RegisterSetup>
    SignOnAtPowerUp(std::vector<vemo::sim::RegisterMemory> memories, bool signOn = true) {
        std::vector<RegisterSetup> setups;
        for (auto& memory : memories)
            setups.push_back({std::move(memory), signOn});
        return setups;
    }

    // The registers and a started station on them.
    void StartRegisters(std::vector<RegisterSetup> setups, const Timing& timing,
                        int baudRate = 9600) {
        StartEmulator(std::move(setups), timing, baudRate);
        station = std::make_unique<Station>(folder.Dir(), folder.Dir(), ui, link, clock);
        station->Start();
    }

    void StopRegisters() {
        station.reset();
        EcrClose(0); // the link's channels are global to the process
        emulator.reset();
    }

    // Runs the station's loop, with its one-second timer, until done() or
    // the time runs out: one turn after every pause, or, with windowPace,
    // as the window drives it (the fast timer's turn and the idle hook's,
    // every windowTick, or at the station's own poll interval when that is
    // zero).
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + limit;
        auto nextTurn = Clock::now();
        auto nextSecond = Clock::now() + std::chrono::seconds(1);
        while (Clock::now() < deadline) {
            station->FastLoop();
            if (windowPace) station->AppIdle();
            if (done()) return true;
            if (Clock::now() >= nextSecond) {
                station->ShowTime();
                nextSecond += std::chrono::seconds(1);
            }
            if (!windowPace) {
                std::this_thread::sleep_for(pause);
                continue;
            }
            const auto tick = windowTick.count() > 0
                                  ? windowTick
                                  : std::chrono::microseconds(station->PollInterval());
            nextTurn += std::chrono::duration_cast<Clock::duration>(tick);
            if (nextTurn < Clock::now()) nextTurn = Clock::now();
            std::this_thread::sleep_until(nextTurn);
        }
        return false;
    }

    // No job runs, none waits.
    bool Idle() const {
        return !station->DumpActive() && !station->ProgActive() && !station->CommandPending() &&
               station->programming().run().wait == ProgrammingRun::Wait::None;
    }
    // Every emulated register is on line and the station is idle.
    bool AllOnLine() const {
        for (int n = 1; n <= emulator->registerCount(); ++n)
            if (!station->Online(n)) return false;
        return Idle();
    }

    std::chrono::microseconds pause{100};
    bool windowPace = false;
    std::chrono::microseconds windowTick{0};
    bool portsWritten = false;
    TempFolder folder;
    VemoInterfLink link;
    SystemClock clock;
    ScriptedOperator ui;
    std::unique_ptr<vemo::sim::RegisterEmulator> emulator;
    std::unique_ptr<Station> station;
};
