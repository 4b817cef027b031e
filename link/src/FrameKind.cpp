/*
 * Sorts a frame by its first byte and maps leader bytes to letters.
 */
#include "FrameKind.h"

#include "EcrChannel.h"

namespace vemo::link {

FrameKind ClassifyFirstByte(uint8_t byte) {
    if (byte == '|') return FrameKind::BinaryBlock;
    // Bits 0 and 7 are ignored in the match, so 0x02, 0x03, 0x82 and 0x83 all fall in family 0x02
    // and count as leaders.
    bool controlRange = byte >= 0x80 || byte <= '(';
    uint8_t family = byte & 0x7E; // bits 0 and 7 cleared
    if (controlRange && (family == 0x02 || family == 0x04 || family == 0x22 || family == 0x24 ||
                         family == 0x42 || family == 0x44))
        return FrameKind::LeaderLine;
    if (byte == 0xFF) return FrameKind::Filler;
    if (controlRange && (family == 0x08 || family == 0x28 || family == 0x48))
        return FrameKind::Signal;
    if (byte == kCR) return FrameKind::Ready;
    if (byte == 'G') return FrameKind::Refusal;
    return FrameKind::TextLine;
}

// For example, 0x24 gives 0x60 + 4 + 1 = 0x65, the letter 'e'.
uint8_t LeaderLetter(uint8_t leader) {
    return static_cast<uint8_t>(0x60 + (leader & 7) + ((leader & 0x20) ? 1 : 0));
}

} // namespace vemo::link
