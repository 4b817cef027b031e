#pragma once

#include "image/EcrRecord.h"

// Sent after a broken message from a register: it asks the register to start
// its message over.
EcrRecord BrokenMessageRecord();
// Sent to every register with a transfer under way when the operator aborts:
// closes whatever section is open and ends the key sequence.
EcrRecord AbortRecord(char totalKey);
