/*
 * Wraps the bytes of a register dump and reads fields at given offsets. It builds the wider
 * integers from whole 16-bit little-endian words. It keeps a reference, so the vector must outlive
 * the reader. byteAt and allZeroFrom go through vector::at and throw std::out_of_range past the
 * end.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the register's dump fields by offset, as the station's readers do:
// little-endian integers, 6-byte integers, packed bar codes, fixed texts.
class DumpReader {
  public:
    explicit DumpReader(const std::vector<uint8_t>& data) : data(data) {}

    unsigned byteAt(size_t at) const { return data.at(at); }
    unsigned uint16At(size_t at) const { return byteAt(at) | byteAt(at + 1) << 8; }
    int16_t int16At(size_t at) const { return static_cast<int16_t>(uint16At(at)); }
    int32_t int32At(size_t at) const {
        return static_cast<int32_t>(uint16At(at) | static_cast<uint32_t>(uint16At(at + 2)) << 16);
    }
    // The two low words are unsigned and the top word is signed, so the sign comes from the top:
    // bytes FF FF FF FF FE FF give 65535 + 65535 × 65536 − 2 × 4294967296 = −4294967297.
    int64_t int48At(size_t at) const {
        return static_cast<int64_t>(uint16At(at)) + static_cast<int64_t>(uint16At(at + 2)) * 65536 +
               static_cast<int64_t>(int16At(at + 4)) * 4294967296LL;
    }
    std::string textAt(size_t at, size_t width) const {
        return std::string(data.begin() + static_cast<long>(at),
                           data.begin() + static_cast<long>(at + width));
    }
    // 13 digits, high nibble first, leading zeros dropped.
    std::string barCodeAt(size_t at) const {
        std::string digits;
        // The 13 nibbles come from bytes at to at + 6, and the low nibble of the seventh byte is
        // not read. A code of all zeros gives an empty string.
        for (size_t i = 0; i < 13; ++i) {
            unsigned b = byteAt(at + i / 2);
            digits += static_cast<char>('0' + (i % 2 == 0 ? b >> 4 : b & 0xF));
        }
        size_t first = digits.find_first_not_of('0');
        return first == std::string::npos ? "" : digits.substr(first);
    }
    bool allZeroFrom(size_t at, size_t count) const {
        for (size_t i = at; i < at + count; ++i)
            if (data.at(i) != 0) return false;
        return true;
    }

  private:
    const std::vector<uint8_t>& data;
};
