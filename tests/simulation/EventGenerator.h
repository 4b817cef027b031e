#pragma once

#include "Event.h"
#include "SimRandom.h"

namespace vemo::simulation {

class World;

// Picks the next event from a seed, with weights, among those that make
// sense in the shop as it is now: OK only while the selection dialog is
// open, Zeroize only after a save, a register switched off is mostly
// switched on again soon. What follows each event is a stretch of time:
// mostly short, so that a register's keys meet the station half way
// through something else, sometimes long enough for time-outs to strike.
class EventGenerator {
  public:
    explicit EventGenerator(uint64_t seed) : random_(seed) {}

    Event Next(const World& world);

  private:
    Event AtRegister(const World& world);
    Event AtStation(const World& world);
    Micros Wait();
    template <typename T, std::size_t N> const T& Pick(const T (&items)[N]) {
        return items[random_.Below(N)];
    }

    SimRandom random_;
};

} // namespace vemo::simulation
