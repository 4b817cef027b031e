/*
 * Passes every call through to the wrapped link, but lets a register's port be released. Release
 * closes the channel and queues a hang-up, and Open refuses the channel until Reclaim clears its
 * flags.
 */
#include "engine/ReleasableLink.h"

#include "VemoInterf.h"

int32_t ReleasableLink::Open(const std::string& portName, int32_t channel, int32_t lineConfig) {
    if (Released(channel)) return ECR_RESULT_FAILED;
    return link_.Open(portName, channel, lineConfig);
}

LinkMessage ReleasableLink::Read(int32_t flags) {
    // Queued hang-ups come out one per Read, lowest register first, ahead of anything the wrapped
    // link holds; each flag is cleared so its hang-up is heard once.
    for (int ecr = 1; ecr <= EcrCount; ++ecr) {
        if (!hangUpDue_[static_cast<std::size_t>(ecr)]) continue;
        hangUpDue_[static_cast<std::size_t>(ecr)] = false;
        lastReadWasHangUp_ = true;
        return LinkMessage{ECR_RESULT_FAILED, ecr, {}};
    }
    lastReadWasHangUp_ = false;
    return link_.Read(flags);
}

int32_t ReleasableLink::Write(const std::string& bytes) {
    return link_.Write(bytes);
}

void ReleasableLink::Close(int32_t channel) {
    link_.Close(channel);
}

MessageLines ReleasableLink::LastMessage(int32_t channel, bool withdraw) {
    return link_.LastMessage(channel, withdraw);
}

std::string ReleasableLink::OpenProblem(const std::string& portName) const {
    return link_.OpenProblem(portName);
}

void ReleasableLink::Release(int ecr) {
    // A second Release of a port already released does nothing, so it queues no second hang-up.
    if (!IsRegister(ecr) || released_[static_cast<std::size_t>(ecr)]) return;
    released_[static_cast<std::size_t>(ecr)] = true;
    hangUpDue_[static_cast<std::size_t>(ecr)] = true;
    link_.Close(ecr);
}

void ReleasableLink::Reclaim(int ecr) {
    if (!IsRegister(ecr)) return;
    released_[static_cast<std::size_t>(ecr)] = false;
    // Reclaim opens nothing itself; clearing hangUpDue_ drops a hang-up not yet read.
    hangUpDue_[static_cast<std::size_t>(ecr)] = false;
}
