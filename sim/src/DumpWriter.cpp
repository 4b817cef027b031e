/*
 * Writes fields low byte first into bytes; every write goes through putByte, which drops any byte
 * past the buffer's end, so a field near the end is cut short instead of overflowing.
 */
#include "sim/DumpWriter.h"

namespace vemo::sim {

void DumpWriter::putByte(size_t offset, uint8_t value) {
    if (offset < bytes.size()) bytes[offset] = value;
}

void DumpWriter::putUint16(size_t offset, uint16_t value) {
    putByte(offset, static_cast<uint8_t>(value & 0xFF));
    putByte(offset + 1, static_cast<uint8_t>(value >> 8));
}

void DumpWriter::putInt32(size_t offset, int32_t value) {
    uint32_t bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        putByte(offset + i, static_cast<uint8_t>(bits >> (8 * i)));
}

// Low six bytes of the two's-complement value: -1 gives six 0xFF.
void DumpWriter::putInt48(size_t offset, int64_t value) {
    uint64_t bits = static_cast<uint64_t>(value);
    for (int i = 0; i < 6; ++i)
        putByte(offset + i, static_cast<uint8_t>(bits >> (8 * i)));
}

void DumpWriter::putText(size_t offset, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i)
        putByte(offset + i, i < text.size() ? static_cast<uint8_t>(text[i]) : ' ');
}

// Right-aligns into 13 digits with leading zeros, keeping the last 13, then packs two per byte:
// "123" gives 00 00 00 00 00 12 30.
void DumpWriter::putBarCode(size_t offset, const std::string& digits) {
    std::string padded(13, '0');
    size_t used = digits.size() > 13 ? 13 : digits.size();
    padded.replace(13 - used, used, digits.substr(digits.size() - used));
    for (int i = 0; i < 7; ++i) {
        int high = padded[2 * i] - '0';
        int low = 2 * i + 1 < 13 ? padded[2 * i + 1] - '0' : 0;
        putByte(offset + i, static_cast<uint8_t>((high & 0xF) << 4 | (low & 0xF)));
    }
}

} // namespace vemo::sim
