#pragma once

#include "image/EcrFlags.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

class ReleasableLink;
class Station;

// Registers' ports let go of for the maker's service tool, until their time
// is up, they are asked back, or the port is free again (the tool that took
// it has closed it). Each release and take-back is noted in the audit log.
// `vemo serve` carries out `vemo release`'s requests with it, the window
// its "Release Port" menu.
class ReleasedPorts {
  public:
    using Clock = std::chrono::steady_clock;
    // Each release and take-back in words; warning for a release (the
    // register goes off line).
    using Tell = std::function<void(bool warning, const std::string& text)>;

    // A release without a time given: long enough for a service tool's session.
    static constexpr int DefaultMinutes = 10;
    static constexpr int MostMinutes = 24 * 60;

    struct Outcome {
        bool Done = false;
        // "port /dev/ttyUSB0 of register 1 let go of for 10 min", or why not.
        std::string Text;
    };

    ReleasedPorts(ReleasableLink& link, const Station& station, Tell tell);

    // `asker`: who asked, when another program carries the request (vemo
    // release through vemo serve); it goes into the audit entry.
    Outcome Release(int ecr, int minutes, Clock::time_point now, const std::string& asker = {});
    // On request.
    Outcome TakeBack(int ecr, const std::string& asker = {});
    // About once a second: takes back the ports whose time is up or that
    // are free again.
    void Turn(Clock::time_point now);

    bool Released(int ecr) const;
    // The register's port as "Ports.txt" names it; empty when it has none.
    std::string PortOf(int ecr) const;

  private:
    void Reclaim(int ecr, const std::string& why, const std::string& asker = {});

    struct Lease {
        Clock::time_point until;
        // Openers of the port as it was let go of (some stay, such as a
        // pseudo-terminal's own end), and whether more came since: the
        // service tool.
        int openedBefore = 0;
        bool seenHeld = false;
    };

    ReleasableLink& link_;
    const Station& station_;
    Tell tell_;
    std::array<std::optional<Lease>, EcrCount + 1> released_{};
};
