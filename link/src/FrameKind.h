#pragma once

#include <cstdint>

namespace vemo::link {

enum class FrameKind { BinaryBlock, LeaderLine, Filler, Signal, Ready, Refusal, TextLine };

// What a frame is, told by its first byte. The CR only counts as "ready"
// when the caller asked for empty messages; otherwise it never gets here.
FrameKind ClassifyFirstByte(uint8_t byte);

// The letter that stands for a leader byte in the delivered line:
// 0x60 + the low three bits, plus one when bit 5 is set.
uint8_t LeaderLetter(uint8_t leader);

} // namespace vemo::link
