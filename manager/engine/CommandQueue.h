#pragma once

#include "engine/CommandCode.h"

#include <cstdint>
#include <optional>

// One pending command and the one that follows a confirmed selection or a
// finished transfer. A newly queued code replaces one not yet taken: the
// operator's last choice is the one that counts.
class CommandQueue {
  public:
    // Queues code; 0 empties the slot.
    void QueueCommand(CommandCode code);
    // Queues nextCommand, if any, and clears it.
    void SetNextCommand();
    // Forgets nextCommand and empties the slot (the selection was cancelled).
    void ResetNextCommand();
    // The pending code, taken out of the slot.
    std::optional<CommandCode> Take();

    bool HasPending() const { return pending_; }
    CommandCode Pending() const { return pendingCommand_; }

    int32_t nextCommand = 0;

  private:
    CommandCode pendingCommand_ = 0;
    bool pending_ = false;
};
