#pragma once

#include "common/StationClock.h"

// The machine's monotonic clock and the local date and time in the locale's
// short formats.
class SystemClock : public StationClock {
  public:
    TimePoint Now() const override;
    std::string DateTimeText() const override;
};
