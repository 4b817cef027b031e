/*
 * Holds one pending command that Take hands out once; nextCommand waits until SetNextCommand
 * queues it.
 */
#include "engine/CommandQueue.h"

void CommandQueue::QueueCommand(CommandCode code) {
    pendingCommand_ = code;
    // A zero code leaves nothing pending, so Take then returns nullopt.
    pending_ = code != 0;
}

void CommandQueue::SetNextCommand() {
    if (nextCommand == 0) return;
    QueueCommand(static_cast<CommandCode>(nextCommand));
    nextCommand = 0;
}

void CommandQueue::ResetNextCommand() {
    nextCommand = 0;
    QueueCommand(0);
}

std::optional<CommandCode> CommandQueue::Take() {
    if (!pending_) return std::nullopt;
    pending_ = false;
    return pendingCommand_;
}
