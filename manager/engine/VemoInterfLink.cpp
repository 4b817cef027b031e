#include "engine/VemoInterfLink.h"

#include "engine/PortProblem.h"

#include "VemoInterf.h"

int32_t VemoInterfLink::Open(const std::string& portName, int32_t channel, int32_t lineConfig) {
    EcrOpen(portName.c_str(), &channel, lineConfig);
    return channel;
}

LinkMessage VemoInterfLink::Read(int32_t flags) {
    LinkMessage message;
    char buffer[MaxMessage];
    int32_t length = MaxMessage;
    message.channel = 0;
    EcrRead(&flags, &message.channel, &length, buffer);
    message.result = flags;
    if (length > 0 &&
        (flags == ECR_RESULT_OK || flags == ECR_RESULT_CUT || flags == ECR_RESULT_MORE))
        message.bytes.assign(buffer,
                             static_cast<std::size_t>(length > MaxMessage ? MaxMessage : length));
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
    if (withdrawn < 0) return MessageLines{};
    lines.known = true;
    lines.withdrawn = withdrawn;
    return lines;
}

std::string VemoInterfLink::OpenProblem(const std::string& portName) const {
    return PortOpenProblem(portName);
}
