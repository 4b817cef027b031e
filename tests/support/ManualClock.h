#pragma once

#include "common/StationClock.h"

// A clock the test moves by hand.
class ManualClock : public StationClock {
  public:
    TimePoint Now() const override { return now; }
    std::string DateTimeText() const override { return "12/12/26   10:00:00"; }

    void Advance(std::chrono::milliseconds by) { now += by; }

    TimePoint now{};
};
