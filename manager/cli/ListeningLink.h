#pragma once

#include "common/StationClock.h"
#include "engine/ReleasableLink.h"
#include "image/EcrFlags.h"

#include <array>
#include <optional>

// The station's link as it is, with an ear on it: when each register was
// last heard and whether its port opened. The engine does not time out a
// register that falls silent in the middle of a job (in the window the
// operator sees it and aborts); the command line runs unattended, so it
// needs to know. Its ports can be let go of (`vemo release`).
class ListeningLink : public ReleasableLink {
  public:
    ListeningLink(EcrLink& link, const StationClock& clock) : ReleasableLink(link), clock_(clock) {}

    int32_t Open(const std::string& portName, int32_t channel, int32_t lineConfig) override;
    LinkMessage Read(int32_t flags) override;
    std::string OpenProblem(const std::string& portName) const override;

    // When the register last delivered anything, or nothing yet.
    std::optional<StationClock::TimePoint> LastHeard(int ecr) const;
    // The register's port failed to open at the last attempt.
    bool OpenFailed(int ecr) const { return openFailed_[static_cast<std::size_t>(ecr)]; }
    // The last read delivered something; another step may follow at once.
    bool LastReadDelivered() const { return lastReadDelivered_; }

  private:
    const StationClock& clock_;
    std::array<std::optional<StationClock::TimePoint>, EcrCount + 1> lastHeard_{};
    std::array<bool, EcrCount + 1> openFailed_{};
    bool lastReadDelivered_ = false;
};
