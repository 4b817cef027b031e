#pragma once

#include "Event.h"
#include "Shop.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vemo::simulation {

// Delta debugging over an event list: the shortest list found that, played
// from the shop's initial state, still breaks the same invariant. Each try
// is a whole replay, so the number of tries is bounded.
class Shrinker {
  public:
    Shrinker(ShopConfig config, std::string invariant, std::size_t mostTries = 3000)
        : config_(config), invariant_(std::move(invariant)), triesLeft_(mostTries) {}

    std::vector<Event> Shrink(std::vector<Event> events);
    std::size_t Tries() const { return tries_; }

  private:
    bool StillFails(const std::vector<Event>& events);

    ShopConfig config_;
    std::string invariant_;
    std::size_t triesLeft_;
    std::size_t tries_ = 0;
};

} // namespace vemo::simulation
