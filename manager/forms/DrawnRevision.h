#pragma once

#include <cstdint>
#include <optional>

// The revision of a station area that a widget last drew, so that it draws
// again only when the area changed (and always the first time).
class DrawnRevision {
  public:
    // True when `now` differs from what was drawn; `now` then counts as drawn.
    bool Changed(uint64_t now) {
        if (drawn_ == now) return false;
        drawn_ = now;
        return true;
    }

  private:
    std::optional<uint64_t> drawn_;
};
