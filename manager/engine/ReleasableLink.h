#pragma once

#include "engine/EcrLink.h"
#include "image/EcrFlags.h"

#include <array>

// The station's link with ports that can be let go of for a while, so that
// the maker's own service tool can use a register's port: the channel is
// closed and the engine hears a hang-up, so the register goes off line and
// its jobs fail as on a broken line; the port does not open again until
// Reclaim, after which the engine's next retry opens it. The window and
// `vemo serve` both run on one.
class ReleasableLink : public EcrLink {
  public:
    explicit ReleasableLink(EcrLink& link) : link_(link) {}

    int32_t Open(const std::string& portName, int32_t channel, int32_t lineConfig) override;
    LinkMessage Read(int32_t flags) override;
    int32_t Write(const std::string& bytes) override;
    void Close(int32_t channel) override;
    MessageLines LastMessage(int32_t channel, bool withdraw) override;
    std::string OpenProblem(const std::string& portName) const override;

    void Release(int ecr);
    void Reclaim(int ecr);
    bool Released(int ecr) const {
        return IsRegister(ecr) && released_[static_cast<std::size_t>(ecr)];
    }

  protected:
    static bool IsRegister(int32_t channel) { return channel >= 1 && channel <= EcrCount; }
    // The last Read was the hang-up of a port let go of, not the link's.
    bool LastReadWasHangUp() const { return lastReadWasHangUp_; }

  private:
    EcrLink& link_;
    std::array<bool, EcrCount + 1> released_{};
    // Released ports whose hang-up the engine has not read yet.
    std::array<bool, EcrCount + 1> hangUpDue_{};
    bool lastReadWasHangUp_ = false;
};
