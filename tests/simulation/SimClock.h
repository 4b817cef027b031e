#pragma once

#include "common/StationClock.h"

#include <chrono>
#include <cstdint>

namespace vemo::simulation {

// Simulated time in microseconds: one count for the station, the link's
// waits and the registers, so that an 800 ms frame time-out inside the link
// moves every clock of the world at once.
using Micros = uint64_t;
inline constexpr Micros Millis = 1000;
inline constexpr Micros Seconds = 1000 * Millis;

class SimClock : public StationClock {
  public:
    TimePoint Now() const override { return TimePoint(std::chrono::microseconds(now)); }
    std::string DateTimeText() const override { return "12/12/26   10:00:00"; }

    // Never 0: the link takes a clock reading of 0 for a clock that failed.
    Micros now = Seconds;
};

} // namespace vemo::simulation
