#pragma once

#include <chrono>
#include <string>

// Time as the engine sees it. The shell gives the system clock; the tests
// give one they move by hand, so time-outs are tried without waiting.
class StationClock {
  public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~StationClock() = default;
    virtual TimePoint Now() const = 0;
    // The status bar's clock: the date, three blanks and the time.
    virtual std::string DateTimeText() const = 0;
};
