/*
 * Turns the link's pointer-argument calls into value-returning ones for the simulated station and
 * adds three optional hooks. letIn may swallow an incoming message, rewriteOut may alter an
 * outgoing one, and onHandOff hears each message after it is written. Quiet, HasInput and
 * LastMessage read the link's channel state and queue directly.
 */
#include "SimLink.h"

#include "VemoInterf.h"

#include <cstdio>
#include <cstdlib>

namespace vemo::simulation {

int32_t SimLink::Open(const std::string& portName, int32_t channel, int32_t lineConfig) {
    link_.Open(portName.c_str(), &channel, lineConfig);
    // The link writes the channel it chose back through the pointer.
    return channel;
}

LinkMessage SimLink::Read(int32_t flags) {
    char buffer[MaxMessage];
    int32_t length = MaxMessage;
    int32_t channel = 0;
    link_.Read(&flags, &channel, &length, buffer);
    if (std::getenv("VEMO_SIM_TRACE_READ") && flags != ECR_RESULT_NOTHING)
        std::printf("           station reads ecr %d result %d: %.*s\n", channel, flags,
                    length > 0 ? length : 0, buffer);
    // Recorded before letIn runs, so even a swallowed message makes its register the one
    // rewriteOut is told about.
    if (flags != ECR_RESULT_NOTHING) lastRead_ = channel;
    LinkMessage message = LinkMessageOf(flags, channel, buffer, length);
    if (letIn && flags != ECR_RESULT_NOTHING && !letIn(message))
        return LinkMessageOf(ECR_RESULT_NOTHING, 0, buffer, 0);
    return message;
}

int32_t SimLink::Write(const std::string& given) {
    // rewriteOut is given the channel of the last register whose message was read, because Write
    // itself names no register.
    const std::string bytes = rewriteOut ? rewriteOut(lastRead_, given) : given;
    int32_t result = 0;
    int32_t channel = 0;
    link_.Write(&result, &channel, static_cast<int32_t>(bytes.size()), bytes.data());
    // The station's state has not moved since it handed the message over:
    // only the register, which heard it at once, has.
    if (onHandOff) onHandOff(channel, bytes);
    return result;
}

void SimLink::Close(int32_t channel) {
    link_.Close(channel);
}

bool SimLink::Quiet(int ecr) const {
    const vemo::link::EcrChannel& channel = link_.Channel(ecr);
    // A channel that was never opened counts as quiet.
    if (channel.handle == 0) return true;
    return channel.txFill == 0 && channel.rxCount == 0 && channel.lineLen == 0 &&
           channel.rxState == vemo::link::kRxIdle;
}

} // namespace vemo::simulation

namespace vemo::simulation {

bool SimLink::HasInput(int ecr) const {
    const vemo::link::EcrChannel& channel = link_.Channel(ecr);
    return channel.handle != 0 && channel.rxCount > 0;
}

MessageLines SimLink::LastMessage(int32_t channel, bool withdraw) {
    MessageLines lines;
    const int32_t withdrawn = link_.Queue(&channel, withdraw ? 1 : 0, &lines.waiting, &lines.sent,
                                          &lines.taken, &lines.dropped);
    // A negative count from the queue gives a default MessageLines, without setting known.
    if (withdrawn < 0) return MessageLines{};
    lines.known = true;
    lines.withdrawn = withdrawn;
    return lines;
}

} // namespace vemo::simulation
