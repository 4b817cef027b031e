#pragma once

#include "Event.h"
#include "Shop.h"
#include "Violation.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vemo::simulation {

// How one run went: the events it played (for a seed, the ones generated up
// to the first violation), how many, and the first violation, if any.
struct RunResult {
    bool setUp = true;
    std::optional<Violation> violation;
    std::size_t steps = 0;
    std::size_t violations = 0;
    std::size_t resyncs = 0;
    std::size_t bookingResyncs = 0; // of them, of every article's bookings
    std::vector<Violation> later;   // with keepGoing: the ones after the first
    std::vector<Event> events;
};

// Plays a shop from its initial state: events one after the other, each
// followed by its stretch of time and the invariants; then every register
// is brought back and the shop left to settle, and the invariants are
// judged once more. Stops at the first violation.
class Simulation {
  public:
    // Events drawn from the seed as the run goes.
    // With keepGoing the run does not stop at a violation (they are counted
    // in `violations`; `violation` is the first).
    static RunResult RunSeed(uint64_t seed, std::size_t steps, bool keepGoing = false);
    // A list played back (a shrunk failure, a regression case).
    static RunResult RunEvents(const ShopConfig& config, const std::vector<Event>& events,
                               bool keepGoing = false);
};

} // namespace vemo::simulation
