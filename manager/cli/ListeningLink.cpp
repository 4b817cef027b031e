#include "cli/ListeningLink.h"

#include "VemoInterf.h"
#include "service/PortHolder.h"

int32_t ListeningLink::Open(const std::string& portName, int32_t channel, int32_t lineConfig) {
    if (IsRegister(channel) && released_[static_cast<std::size_t>(channel)]) return -1;
    const int32_t opened = link_.Open(portName, channel, lineConfig);
    if (IsRegister(channel)) openFailed_[static_cast<std::size_t>(channel)] = opened < 0;
    return opened;
}

LinkMessage ListeningLink::Read(int32_t flags) {
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        if (!hangUpDue_[static_cast<std::size_t>(ecr)]) continue;
        hangUpDue_[static_cast<std::size_t>(ecr)] = false;
        lastReadDelivered_ = true;
        return LinkMessage{ECR_RESULT_FAILED, ecr, {}};
    }
    LinkMessage message = link_.Read(flags);
    // 0 and 9 bring bytes, 4 and 7 a broken message; 2 is nothing and -1 no
    // open port, neither of which is worth an immediate second look.
    const int32_t result = message.result;
    lastReadDelivered_ = result == ECR_RESULT_OK || result == ECR_RESULT_MORE ||
                         result == ECR_RESULT_CUT || result == ECR_RESULT_TIMEOUT;
    if (lastReadDelivered_ && IsRegister(message.channel))
        lastHeard_[static_cast<std::size_t>(message.channel)] = clock_.Now();
    return message;
}

int32_t ListeningLink::Write(const std::string& bytes) {
    return link_.Write(bytes);
}

void ListeningLink::Close(int32_t channel) {
    link_.Close(channel);
}

MessageLines ListeningLink::LastMessage(int32_t channel, bool withdraw) {
    return link_.LastMessage(channel, withdraw);
}

void ListeningLink::Release(int ecr) {
    if (!IsRegister(ecr) || released_[static_cast<std::size_t>(ecr)]) return;
    released_[static_cast<std::size_t>(ecr)] = true;
    hangUpDue_[static_cast<std::size_t>(ecr)] = true;
    link_.Close(ecr);
}

void ListeningLink::Reclaim(int ecr) {
    if (!IsRegister(ecr)) return;
    released_[static_cast<std::size_t>(ecr)] = false;
    hangUpDue_[static_cast<std::size_t>(ecr)] = false;
}

std::string ListeningLink::OpenProblem(const std::string& portName) const {
    // A port that another program holds locked is told by that program's
    // name: above all the station's own service.
    std::string problem = link_.OpenProblem(portName);
    return problem.empty() ? PortHolderProblem(portName) : problem;
}

std::optional<StationClock::TimePoint> ListeningLink::LastHeard(int ecr) const {
    return lastHeard_[static_cast<std::size_t>(ecr)];
}
