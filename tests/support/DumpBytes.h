#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

// Register dumps built byte by byte, the way a register lays them out: into
// a string in place (PutInt, PutText) or with a builder (DumpBytes).

// Little-endian, `size` bytes of the two's complement of `value`.
inline void PutInt(std::string& data, std::size_t at, int64_t value, int size) {
    if (data.size() < at + static_cast<std::size_t>(size))
        data.resize(at + static_cast<std::size_t>(size), '\0');
    for (int i = 0; i < size; ++i)
        data[at + static_cast<std::size_t>(i)] =
            static_cast<char>((static_cast<uint64_t>(value) >> (8 * i)) & 0xFF);
}

// A text field of `width` bytes, blank-padded.
inline void PutText(std::string& data, std::size_t at, const std::string& text, std::size_t width) {
    if (data.size() < at + width) data.resize(at + width, '\0');
    for (std::size_t i = 0; i < width; ++i)
        data[at + i] = i < text.size() ? text[i] : ' ';
}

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
    DumpBytes& Number(std::size_t at, int64_t value, std::size_t size) {
        PutInt(bytes_, at, value, static_cast<int>(size));
        return *this;
    }
    // The text's bytes as they are, no padding.
    DumpBytes& Text(std::size_t at, const std::string& text) {
        for (char c : text)
            Byte(at++, static_cast<uint8_t>(c));
        return *this;
    }
    const std::string& Data() const { return bytes_; }

  private:
    void Grow(std::size_t size) {
        if (bytes_.size() < size) bytes_.resize(size, '\0');
    }
    std::string bytes_;
};

// One 32-byte PLU record of a PLU dump.
struct PluFields {
    std::string descr;
    int dept = 0;
    bool open = false;
    int32_t price = 0;
    int32_t quantity = 0; // thousandths
    int32_t stock = 0;
    std::string barCode; // digits
};

inline std::string PluDumpRecord(const PluFields& plu) {
    std::string record(32, '\0');
    if (!plu.descr.empty()) PutText(record, 0, plu.descr, 11);
    record[11] = static_cast<char>((plu.dept & 0x0F) | (plu.open ? 0x20 : 0));
    PutInt(record, 12, plu.price, 4);
    PutInt(record, 16, plu.quantity, 4);
    PutInt(record, 20, plu.stock, 4);
    // 13 digits right-aligned in 14 nibbles, the last nibble unused.
    std::string digits = std::string(13 - plu.barCode.size(), '0') + plu.barCode + "0";
    for (std::size_t i = 0; i < 7; ++i)
        record[24 + i] =
            static_cast<char>(((digits[2 * i] - '0') << 4) | (digits[2 * i + 1] - '0'));
    return record;
}
