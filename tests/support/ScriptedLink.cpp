#include "ScriptedLink.h"

#include "VemoInterf.h"

#include <algorithm>

int32_t ScriptedLink::Open(const std::string& portName, int32_t channel, int32_t lineConfig) {
    opens.push_back({portName, channel, lineConfig});
    if (std::find(failingPorts.begin(), failingPorts.end(), portName) != failingPorts.end())
        return -1;
    return channel;
}

std::string ScriptedLink::OpenProblem(const std::string& portName) const {
    const auto problem = openProblems.find(portName);
    return problem == openProblems.end() ? std::string() : problem->second;
}

LinkMessage ScriptedLink::Read(int32_t flags) {
    readFlags.push_back(flags);
    while (!queue_.empty()) {
        LinkMessage message = queue_.front();
        queue_.pop_front();
        const bool loneCr = message.result == 0 && message.bytes.empty();
        if (loneCr && (flags & ECR_READ_EMPTY_MESSAGE) == 0)
            continue;
        lastChannel_ = message.channel;
        return message;
    }
    return LinkMessage{};
}

int32_t ScriptedLink::Write(const std::string& bytes) {
    written.push_back({lastChannel_, bytes});
    return 0;
}

void ScriptedLink::Close(int32_t channel) {
    closes.push_back(channel);
}

void ScriptedLink::Send(int ecr, std::string bytes, int32_t result) {
    queue_.push_back(LinkMessage{result, ecr, std::move(bytes)});
}
