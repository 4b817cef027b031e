#pragma once

#include "common/StationClock.h"
#include "engine/EcrLink.h"
#include "image/EcrFlags.h"

#include <array>
#include <optional>

// The station's link as it is, with an ear on it: when each register was
// last heard and whether its port opened. The engine does not time out a
// register that falls silent in the middle of a job (in the window the
// operator sees it and aborts); the command line runs unattended, so it
// needs to know.
class ListeningLink : public EcrLink {
  public:
    ListeningLink(EcrLink& link, const StationClock& clock) : link_(link), clock_(clock) {}

    int32_t Open(const std::string& portName, int32_t channel, int32_t lineConfig) override;
    LinkMessage Read(int32_t flags) override;
    int32_t Write(const std::string& bytes) override;
    void Close(int32_t channel) override;
    MessageLines LastMessage(int32_t channel, bool withdraw) override;
    std::string OpenProblem(const std::string& portName) const override;

    // When the register last delivered anything, or nothing yet.
    std::optional<StationClock::TimePoint> LastHeard(int ecr) const;
    // The register's port failed to open at the last attempt.
    bool OpenFailed(int ecr) const { return openFailed_[static_cast<std::size_t>(ecr)]; }
    // The last read delivered something; another step may follow at once.
    bool LastReadDelivered() const { return lastReadDelivered_; }

    // Lets go of register ecr's port, for the maker's service tool: the
    // channel is closed and the engine hears a hang-up, so the register goes
    // off line and its jobs fail as on a broken line; the port does not open
    // again until Reclaim, after which the engine's next retry opens it.
    void Release(int ecr);
    void Reclaim(int ecr);
    bool Released(int ecr) const { return released_[static_cast<std::size_t>(ecr)]; }

  private:
    static bool IsRegister(int32_t channel) { return channel >= 1 && channel <= EcrCount; }

    EcrLink& link_;
    const StationClock& clock_;
    std::array<std::optional<StationClock::TimePoint>, EcrCount + 1> lastHeard_{};
    std::array<bool, EcrCount + 1> openFailed_{};
    bool lastReadDelivered_ = false;
    std::array<bool, EcrCount + 1> released_{};
    // Released ports whose hang-up the engine has not read yet.
    std::array<bool, EcrCount + 1> hangUpDue_{};
};
