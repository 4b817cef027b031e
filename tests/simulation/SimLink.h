#pragma once

#include "engine/EcrLink.h"

#include "Link.h"

#include <functional>
#include <string>

namespace vemo::simulation {

// The station's links through the real link library (framing, line cutting,
// acknowledgements) over the simulated wire. Every message the station hands
// to the link is shown to `onHandOff` first, with the register it goes to,
// while the station's state is still that of the moment it sent it.
class SimLink : public EcrLink {
  public:
    explicit SimLink(const vemo::link::PortOps& ops) : link_(ops) {}

    int32_t Open(const std::string& portName, int32_t channel, int32_t lineConfig) override;
    LinkMessage Read(int32_t flags) override;
    int32_t Write(const std::string& bytes) override;
    void Close(int32_t channel) override;
    MessageLines LastMessage(int32_t channel, bool withdraw) override;

    // Nothing waits in the link for or from this register: no line queued to
    // send, no byte received and not yet delivered.
    bool Quiet(int ecr) const;
    // Bytes from this register that the link holds and has not delivered.
    bool HasInput(int ecr) const;

    std::function<void(int ecr, const std::string& bytes)> onHandOff;
    // Seams for a deliberate fault: what the station writes to a register
    // (the link writes to the register it read last), and each message the
    // station reads (false: the station never sees it).
    std::function<std::string(int ecr, const std::string& bytes)> rewriteOut;
    std::function<bool(const LinkMessage& message)> letIn;

  private:
    vemo::link::Link link_;
    int32_t lastRead_ = 0;
};

} // namespace vemo::simulation
