#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vemo::sim {

// Fixed-offset little-endian fields in a dump buffer, in the number formats
// the register uses for its memory dumps.
class DumpWriter {
  public:
    explicit DumpWriter(size_t size) : bytes(size, 0) {}

    void putByte(size_t offset, uint8_t value);
    void putUint16(size_t offset, uint16_t value);
    void putInt32(size_t offset, int32_t value);
    // Signed 48-bit two's complement.
    void putInt48(size_t offset, int64_t value);
    // Text cut or padded with blanks to width.
    void putText(size_t offset, const std::string& text, size_t width);
    // 13 digits packed two a byte, high nibble first, right-aligned with
    // leading zeros; the last nibble stays 0.
    void putBarCode(size_t offset, const std::string& digits);

    std::vector<uint8_t> bytes;
};

} // namespace vemo::sim
