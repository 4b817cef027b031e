#pragma once

#include "SimClock.h"

#include <string>

namespace vemo::simulation {

// An invariant that broke: which one, what the oracle saw, and when.
struct Violation {
    std::string invariant; // "bookings", "chain", "zero", "zero-claim", "stale", ...
    std::string detail;
    Micros at = 0;
    // What it is about (an article, a register), so that a shrunk list keeps
    // showing the same fault and does not drift to another symptom.
    std::string subject = {};
};

} // namespace vemo::simulation
