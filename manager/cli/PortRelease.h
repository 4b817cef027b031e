#pragma once

#include "image/EcrFlags.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class ListeningLink;
class Station;

// `vemo release N`: lets go of register N's port for a while, so that the
// maker's own service tool can use it, and takes it back afterwards. The
// command leaves a request in the data folder ("release.request": "N
// MINUTES" or "N back"); the running `vemo serve` carries it out and leaves
// its answer ("release.answer").
namespace PortReleaseFiles {
inline constexpr const char* RequestName = "release.request";
inline constexpr const char* AnswerName = "release.answer";
} // namespace PortReleaseFiles

// The serving side: requests, and the ports let go of until their time is
// up, they are asked back, or the port is free again (the tool that took it
// has closed it).
class PortReleases {
  public:
    using Clock = std::chrono::steady_clock;
    using Tell = std::function<void(bool warning, const std::string& text)>;

    PortReleases(std::string dataFolder, ListeningLink& link, const Station& station, Tell tell);
    // About once a second.
    void Turn(Clock::time_point now);

  private:
    // Carries out a request; the answer's text, ok when it was done.
    std::string Carry(const std::string& request, Clock::time_point now, bool& ok);
    void TakeBack(int ecr, const std::string& why);
    std::string PortOf(int ecr) const;

    struct Released {
        Clock::time_point until;
        // Openers of the port as it was let go of (some stay, such as a
        // pseudo-terminal's own end), and whether more came since: the
        // service tool.
        int openedBefore = 0;
        bool seenHeld = false;
    };

    std::string dataFolder_;
    ListeningLink& link_;
    const Station& station_;
    Tell tell_;
    std::array<std::optional<Released>, EcrCount + 1> released_{};
};

// How many times programs other than this one have the device open (read
// from /proc: the processes this user may look at).
int DeviceOpenedByOthers(const std::string& device);

// `vemo release`'s side: asks the running station and waits for its answer.
int RunRelease(const std::vector<std::string>& words, const std::string& dataFolder, std::FILE* out,
               std::FILE* err);
