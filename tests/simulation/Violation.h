#pragma once

#include "SimClock.h"

#include <string>

namespace vemo::simulation {

// An invariant that broke: which one, what the oracle saw, and when.
struct Violation {
    std::string invariant; // "bookings", "chain", "zero", "zero-claim", "stale", ...
    std::string detail;
    Micros at = 0;
};

} // namespace vemo::simulation
