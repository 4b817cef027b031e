/*
 * Makes the simulated registers and clock look like serial ports to the link library, by filling a
 * PortOps table with callbacks that all get this wire back as their context. Port "simN" opens as
 * handle N, and each port can be open only once at a time. Writes reach the register at once, and
 * reads take only the output the register has due by the clock's current time. Waits and sleeps
 * move the shared clock forward, never back, so the link's timeouts run in simulated time.
 */
#include "SimWire.h"

#include <algorithm>
#include <cstring>

namespace vemo::simulation {

SimWire::SimWire(SimClock& clock, std::vector<std::unique_ptr<SimRegister>>& registers)
    : clock_(clock), registers_(registers), open_(registers.size() + 1, false) {
    ops_.context = this;
    ops_.open = [](void* c, const char* path) -> vemo::link::PortHandle {
        SimWire& self = Self(c);
        for (std::size_t n = 1; n <= self.registers_.size(); ++n) {
            // A port that is already open is passed over, so a second open of the same "simN"
            // matches nothing else and returns 0.
            if (PortName(static_cast<int>(n)) != path || self.open_[n]) continue;
            self.open_[n] = true;
            return static_cast<vemo::link::PortHandle>(n);
        }
        return 0;
    };
    // Line settings have no effect on the simulation.
    ops_.configure = [](void*, vemo::link::PortHandle, const vemo::link::LineSettings&) {};
    ops_.read = [](void* c, vemo::link::PortHandle h, uint8_t* buffer, int capacity) -> int {
        SimWire& self = Self(c);
        return self.At(h)->TakeOutput(self.clock_.now, buffer, capacity);
    };
    ops_.write = [](void* c, vemo::link::PortHandle h, const uint8_t* data, int length) -> int {
        SimWire& self = Self(c);
        self.At(h)->FromStation(data, length, self.clock_.now);
        // Every byte is taken, so a write always reports the full length.
        return length;
    };
    ops_.close = [](void* c, vemo::link::PortHandle h) {
        Self(c).open_[static_cast<std::size_t>(h)] = false;
        return true;
    };
    ops_.nowMicros = [](void* c) { return Self(c).clock_.now; };
    ops_.waitReadable = [](void* c, const vemo::link::PortHandle* handles, int count,
                           int timeoutMs) {
        SimWire& self = Self(c);
        const Micros now = self.clock_.now;
        // A negative timeout waits at most one simulated second. Example: at now 5,000,000 µs with
        // timeoutMs 800, until is 5,800,000.
        Micros until =
            timeoutMs < 0 ? now + Seconds : now + static_cast<Micros>(timeoutMs) * Millis;
        for (int i = 0; i < count; ++i) {
            const SimRegister* r = self.At(handles[i]);
            // When output is already due, the wait returns without moving the clock.
            if (r->HasOutput(now)) return;
            // The wait ends early at the earliest next output of any handle, so the clock lands
            // exactly when a byte becomes readable.
            if (auto next = r->NextOutputAt()) until = std::min(until, *next);
        }
        self.Advance(until);
    };
    ops_.pollReady = [](void* c, const vemo::link::PortHandle* handles, int count, bool* ready) {
        SimWire& self = Self(c);
        for (int i = 0; i < count; ++i)
            ready[i] = self.At(handles[i])->HasOutput(self.clock_.now);
    };
    ops_.waitWritable = [](void* c, vemo::link::PortHandle, int timeoutMs) {
        SimWire& self = Self(c);
        // Even a zero timeout advances the clock by 1 ms, so a loop waiting to write still sees
        // time pass.
        self.Advance(self.clock_.now + static_cast<Micros>(std::max(timeoutMs, 1)) * Millis);
    };
    ops_.sleepMicros = [](void* c, int64_t micros) {
        SimWire& self = Self(c);
        // A negative sleep is taken as zero.
        self.Advance(self.clock_.now + static_cast<Micros>(std::max<int64_t>(micros, 0)));
    };
}

SimRegister* SimWire::At(vemo::link::PortHandle handle) {
    // Handle n is register n-1 in the vector.
    return registers_[static_cast<std::size_t>(handle) - 1].get();
}

void SimWire::Advance(Micros to) {
    // The clock never goes backwards; an earlier target leaves it as it is.
    if (to > clock_.now) clock_.now = to;
}

} // namespace vemo::simulation
