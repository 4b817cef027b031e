/*
 * Builds a byte string for the decoder tests by writing single bytes, byte lists, little-endian
 * integers or text at chosen offsets. Each writer returns the builder so calls can be chained, and
 * every write first grows the buffer with zero bytes, so any offset not written reads as zero.
 */
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

// Builds register dumps byte by byte for the decoder tests.
class DumpBytes {
  public:
    explicit DumpBytes(std::size_t size = 0) : bytes_(size, '\0') {}

    DumpBytes& Byte(std::size_t at, uint8_t value) {
        Grow(at + 1);
        bytes_[at] = static_cast<char>(value);
        return *this;
    }
    DumpBytes& Bytes(std::size_t at, std::initializer_list<uint8_t> values) {
        for (uint8_t value : values)
            Byte(at++, value);
        return *this;
    }
    // Little-endian, `size` bytes of the two's complement of `value`.
    DumpBytes& Number(std::size_t at, int64_t value, std::size_t size) {
        // The value is cast to unsigned before shifting, so the sign bits come down into the high
        // bytes: -2 with size 2 writes 0xFE at `at` and 0xFF at `at` + 1.
        for (std::size_t i = 0; i < size; ++i)
            Byte(at + i, static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
        return *this;
    }
    DumpBytes& Text(std::size_t at, const std::string& text) {
        for (char c : text)
            Byte(at++, static_cast<uint8_t>(c));
        return *this;
    }
    const std::string& Data() const { return bytes_; }

  private:
    // Only ever enlarges, so bytes written earlier are kept when a later write lands further out.
    void Grow(std::size_t size) {
        if (bytes_.size() < size) bytes_.resize(size, '\0');
    }
    std::string bytes_;
};
