#include "cli/ListeningLink.h"

#include "VemoInterf.h"
#include "service/PortHolder.h"

int32_t ListeningLink::Open(const std::string& portName, int32_t channel, int32_t lineConfig) {
    // A port let go of is not tried, so it has not failed.
    if (Released(channel)) return ReleasableLink::Open(portName, channel, lineConfig);
    const int32_t opened = ReleasableLink::Open(portName, channel, lineConfig);
    if (IsRegister(channel)) openFailed_[static_cast<std::size_t>(channel)] = opened < 0;
    return opened;
}

LinkMessage ListeningLink::Read(int32_t flags) {
    LinkMessage message = ReleasableLink::Read(flags);
    if (LastReadWasHangUp()) {
        lastReadDelivered_ = true;
        return message;
    }
    // 0 and 9 bring bytes, 4 and 7 a broken message; 2 is nothing and -1 no
    // open port, neither of which is worth an immediate second look.
    const int32_t result = message.result;
    lastReadDelivered_ = result == ECR_RESULT_OK || result == ECR_RESULT_MORE ||
                         result == ECR_RESULT_CUT || result == ECR_RESULT_TIMEOUT;
    if (lastReadDelivered_ && IsRegister(message.channel))
        lastHeard_[static_cast<std::size_t>(message.channel)] = clock_.Now();
    return message;
}

std::string ListeningLink::OpenProblem(const std::string& portName) const {
    // A port that another program holds locked is told by that program's
    // name: above all the station's own service.
    std::string problem = ReleasableLink::OpenProblem(portName);
    return problem.empty() ? PortHolderProblem(portName) : problem;
}

std::optional<StationClock::TimePoint> ListeningLink::LastHeard(int ecr) const {
    return lastHeard_[static_cast<std::size_t>(ecr)];
}
