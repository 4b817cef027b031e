#pragma once

// What the station's benchmarks share: the thread's CPU clock, and the
// station wired to emulated registers over pseudo-terminals, driven as the
// window drives it (the fast timer's turn, then the idle hook's, the thread
// sleeping in between; the one-second tick).
#include "BenchClock.h"
#include "EmulatedShop.h"

#include <chrono>
#include <string>
#include <vector>

namespace bench {

// A register of the size the benchmarks measure: 3,500 PLUs, 8 departments,
// two currencies, named "TILL n"; each benchmark fills what it reads.
inline vemo::sim::RegisterMemory ShopSizedRegister(int number) {
    vemo::sim::RegisterMemory m;
    m.name = "TILL " + std::to_string(number);
    m.model.pluCount = 3500;
    m.model.departmentCount = 8;
    m.model.currencyCount = 2;
    m.model.tenderTableInUse = true;
    m.resizeToModel();
    return m;
}

class StationRun : public EmulatedShop {
  public:
    StationRun(std::vector<vemo::sim::RegisterMemory> registers, int baudRate) {
        windowPace = true;
        StartRegisters(SignOnAtPowerUp(std::move(registers)), Timing{}, baudRate);
    }

    // The fast timer's period; zero: the pace the station asks for.
    void SetTick(std::chrono::microseconds tick) { windowTick = tick; }

    // Every register sends at its line's pace from now on.
    void Throttle() {
        for (int n = 1; n <= emulator->registerCount(); ++n)
            emulator->throttle(n, true);
    }
    // Bytes on register n's wire so far, both ways.
    std::size_t WireBytes(int number) const {
        const auto status = emulator->status(number);
        std::size_t bytes = status.bytesSent;
        for (const std::string& line : status.linesReceived)
            bytes += line.size() + 1;
        return bytes;
    }
};

} // namespace bench
