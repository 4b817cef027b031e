#pragma once

#include "common/StationClock.h"
#include "image/EcrFlags.h"

#include <chrono>
#include <optional>

class EcrLink;
struct StationState;

// Opens the register links from the ports configuration, and opens again
// those whose device went away or was not there when the station started (a
// USB-serial adapter plugged in late).
class PortLinks {
  public:
    // How often the port of a hung-up link is tried again.
    static constexpr std::chrono::seconds RetryInterval{2};

    PortLinks(StationState& state, EcrLink& link, StationClock& clock)
        : state_(state), link_(link), clock_(clock) {}

    // `OpenLink`: opens register ecr's port, when it has one, and shows the
    // outcome on the "On Line ECR's" line. A port that does not open is tried
    // again every RetryInterval, as a hung-up one is.
    void OpenLink(int ecr);
    // `SetSerial`: closes every link and opens them all again.
    void SetSerial();
    // Closes every link (the end of the program).
    void CloseAll();

    // Register ecr's device hung up (a USB-serial adapter pulled out): its
    // link is closed and its port tried again every RetryInterval from now.
    void HungUp(int ecr, StationClock::TimePoint now);
    // Tries the ports of hung-up links whose time has come, quietly: only a
    // port that opens again shows on the monitor.
    void RetryHungUp(StationClock::TimePoint now);
    bool Reconnecting(int ecr) const { return retryAt_[ecr].has_value(); }

  private:
    StationState& state_;
    EcrLink& link_;
    StationClock& clock_;
    OneBasedArray<std::optional<StationClock::TimePoint>, EcrCount> retryAt_{};
};
