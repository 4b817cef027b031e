#pragma once

#include <cstdint>
#include <string>

// One message as the link delivered it.
struct LinkMessage {
    int32_t result = 2;  // the link's result code, ECR_RESULT_... (2: nothing)
    int32_t channel = 0; // the register that sent it
    std::string bytes;
};

// What became of the last message written to a register, in the lines of at
// most 16 bytes the link cuts it into (EcrQueue of the link library).
struct MessageLines {
    bool known = false;    // the register's link is open and could tell
    int32_t waiting = 0;   // still in the link's queue
    int32_t sent = 0;      // written to the port
    int32_t taken = 0;     // of those, answered by the register's CR after they went out
    int32_t dropped = 0;   // never to go: dropped by the link, or withdrawn
    int32_t withdrawn = 0; // withdrawn by the call that told this

    // Every line went out and the register asked on after the last one: it
    // has the whole message.
    bool TakenWhole() const {
        return known && waiting == 0 && dropped == 0 && sent > 0 && taken == sent;
    }
};

// Everything the station needs of the serial links. The production one calls
// the exports of the link library; the engine tests script it, so every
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
    // What became of the last message written to register `channel`; with
    // withdraw, its lines not yet sent are first taken out of the queue, so
    // that they never go.
    virtual MessageLines LastMessage(int32_t channel, bool withdraw) = 0;
    // After a failed Open of portName: why, in words the operator can act on
    // (see PortProblem.h), or empty when that cannot be told.
    virtual std::string OpenProblem(const std::string& /*portName*/) const { return {}; }
};

// What one read of the link library gave, as a message: the bytes kept for
// the results that bring some (a line, a piece of a block, a line cut short).
LinkMessage LinkMessageOf(int32_t result, int32_t channel, const char* buffer, int32_t length);
