#pragma once

#include <cstdint>

namespace vemo::link {

// The reply that acknowledges a line the register sent, built from the line
// as the receive side left it (leading digits already acknowledged and
// removed). Writes the reply's bytes to reply (room for length bytes) and
// returns their count; an empty reply still goes out as a lone CR.
int BuildAcknowledgement(const uint8_t* line, int length, uint8_t* reply);

} // namespace vemo::link
