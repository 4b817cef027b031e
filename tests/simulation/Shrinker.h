#pragma once

#include "Event.h"
#include "Shop.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vemo::simulation {

// Delta debugging over an event list: the shortest list found that, played
// from the shop's initial state, still breaks the same invariant about the
// same article or register. Each try
// is a whole replay, so the number of tries is bounded.
class Shrinker {
  public:
    // A list still fails when it breaks the same invariant about the same
    // subject (an empty subject: any).
    Shrinker(ShopConfig config, std::string invariant, std::string subject = {},
             std::size_t mostTries = 3000)
        : config_(config), invariant_(std::move(invariant)), subject_(std::move(subject)),
          triesLeft_(mostTries) {}

    std::vector<Event> Shrink(std::vector<Event> events);
    std::size_t Tries() const { return tries_; }

  private:
    bool StillFails(const std::vector<Event>& events);

    ShopConfig config_;
    std::string invariant_;
    std::string subject_;
    std::size_t triesLeft_;
    std::size_t tries_ = 0;
};

} // namespace vemo::simulation
