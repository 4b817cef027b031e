#pragma once

#include <cstdint>
#include <string>

// One message as the link delivered it.
struct LinkMessage {
    int32_t result = 2;  // the link's result code, ECR_RESULT_... (2: nothing)
    int32_t channel = 0; // the register that sent it
    std::string bytes;
};

// Everything the station needs of the serial links. The production one calls
// the four exports of the link library; the engine tests script it, so every
// conversation can be played without a port.
class EcrLink {
  public:
    // Longest message the link delivers in one read.
    static constexpr int32_t MaxMessage = 193;

    virtual ~EcrLink() = default;

    // Opens portName on the given channel; returns the channel, or a negative
    // value when the port cannot be opened (or the channel is still open).
    virtual int32_t Open(const std::string& portName, int32_t channel, int32_t lineConfig) = 0;
    // One message from any open channel; flags as the link takes them.
    virtual LinkMessage Read(int32_t flags) = 0;
    // Sends to the register that delivered the last message; returns the
    // link's result code.
    virtual int32_t Write(const std::string& bytes) = 0;
    // Closes one channel, or all of them with 0.
    virtual void Close(int32_t channel) = 0;
    // After a failed Open of portName: why, in words the operator can act on
    // (see PortProblem.h), or empty when that cannot be told.
    virtual std::string OpenProblem(const std::string& /*portName*/) const { return {}; }
};
