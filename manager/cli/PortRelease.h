#pragma once

#include "engine/ReleasedPorts.h"

#include <cstdio>
#include <string>
#include <vector>

class ReleasableLink;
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

// The serving side: takes the requests and carries them out on the
// station's released ports.
class PortReleases {
  public:
    using Clock = ReleasedPorts::Clock;
    using Tell = ReleasedPorts::Tell;

    PortReleases(std::string dataFolder, ReleasableLink& link, const Station& station, Tell tell);
    // About once a second.
    void Turn(Clock::time_point now);

  private:
    // Carries out a request: "N MINUTES at=TIME by=USER" or "N back ...";
    // owner: the name of the request file's owner.
    ReleasedPorts::Outcome Carry(const std::string& request, const std::string& owner,
                                 Clock::time_point now);

    std::string dataFolder_;
    ReleasedPorts ports_;
};

// `vemo release`'s side: asks the running station and waits for its answer.
int RunRelease(const std::vector<std::string>& words, const std::string& dataFolder, std::FILE* out,
               std::FILE* err);
