#pragma once

#include <cstddef>
#include <cstdint>

namespace vemo::simulation {

// A small generator of our own (splitmix64): the same seed gives the same
// shop and the same events with any compiler and standard library.
class SimRandom {
  public:
    explicit SimRandom(uint64_t seed) : state_(seed) {}

    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1 (0 when n is 0).
    uint64_t Below(uint64_t n) { return n == 0 ? 0 : Next() % n; }
    // lo .. hi, both included.
    int64_t Between(int64_t lo, int64_t hi) {
        return lo + static_cast<int64_t>(Below(static_cast<uint64_t>(hi - lo + 1)));
    }
    bool Chance(unsigned percent) { return Below(100) < percent; }

  private:
    uint64_t state_;
};

} // namespace vemo::simulation
