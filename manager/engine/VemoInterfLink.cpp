/*
 * Adapts the link library's calls, which pass channel, length and result through pointers, to
 * EcrLink's return values and LinkMessage results.
 */
#include "engine/VemoInterfLink.h"

#include "engine/PortProblem.h"

#include "VemoInterf.h"

#include <algorithm>

int32_t VemoInterfLink::Open(const std::string& portName, int32_t channel, int32_t lineConfig) {
    // The channel goes by address, and what it holds afterwards is returned.
    EcrOpen(portName.c_str(), &channel, lineConfig);
    return channel;
}

LinkMessage VemoInterfLink::Read(int32_t flags) {
    char buffer[MaxMessage];
    int32_t length = MaxMessage;
    int32_t channel = 0;
    // flags comes back holding the result code handed to LinkMessageOf.
    EcrRead(&flags, &channel, &length, buffer);
    return LinkMessageOf(flags, channel, buffer, length);
}

LinkMessage LinkMessageOf(int32_t result, int32_t channel, const char* buffer, int32_t length) {
    LinkMessage message;
    message.result = result;
    message.channel = channel;
    // A text line cut short by a time-out still brings what came of it.
    if (length > 0 && (result == ECR_RESULT_OK || result == ECR_RESULT_CUT ||
                       result == ECR_RESULT_MORE || result == ECR_RESULT_TIMEOUT))
        message.bytes.assign(buffer,
                             static_cast<std::size_t>(std::min(length, EcrLink::MaxMessage)));
    return message;
}

int32_t VemoInterfLink::Write(const std::string& bytes) {
    int32_t result = 0;
    int32_t channel = 0;
    EcrWrite(&result, &channel, static_cast<int32_t>(bytes.size()), bytes.data());
    return result;
}

void VemoInterfLink::Close(int32_t channel) {
    EcrClose(channel);
}

MessageLines VemoInterfLink::LastMessage(int32_t channel, bool withdraw) {
    MessageLines lines;
    const int32_t withdrawn = EcrQueue(&channel, withdraw ? 1 : 0, &lines.waiting, &lines.sent,
                                       &lines.taken, &lines.dropped);
    // A negative result gives an empty MessageLines that is not marked known.
    if (withdrawn < 0) return MessageLines{};
    lines.known = true;
    lines.withdrawn = withdrawn;
    return lines;
}

std::string VemoInterfLink::OpenProblem(const std::string& portName) const {
    return PortOpenProblem(portName);
}
