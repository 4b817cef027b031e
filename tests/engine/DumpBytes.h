/*
 * Builds the raw bytes that the tests hand to the station as register dumps. PutInt and PutText
 * write at a given offset and grow the buffer with zero bytes when the offset runs past its end.
 * PluRecord builds one 32-byte PLU record out of them.
 */
#pragma once

#include <cstdint>
#include <string>

// Register dumps built byte by byte, the way a register lays them out.
namespace DumpBytes {

// Writes the low `size` bytes least significant first, so 1500 in two bytes becomes 0xDC then
// 0x05.
inline void PutInt(std::string& data, std::size_t at, int64_t value, int size) {
    if (data.size() < at + static_cast<std::size_t>(size))
        data.resize(at + static_cast<std::size_t>(size), '\0');
    for (int i = 0; i < size; ++i)
        data[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Text longer than `width` is cut at `width`, and shorter text is padded with spaces, so "SHOP" in
// 18 becomes SHOP followed by 14 spaces.
inline void PutText(std::string& data, std::size_t at, const std::string& text, std::size_t width) {
    if (data.size() < at + width)
        data.resize(at + width, '\0');
    for (std::size_t i = 0; i < width; ++i)
        data[at + i] = i < text.size() ? text[i] : ' ';
}

struct PluFields {
    std::string descr;
    int dept = 0;
    bool open = false;
    int32_t price = 0;
    int32_t quantity = 0;  // thousandths
    int32_t stock = 0;
    std::string barCode;   // digits
};

inline std::string PluRecord(const PluFields& plu) {
    std::string record(32, '\0');
    if (!plu.descr.empty())
        PutText(record, 0, plu.descr, 11);
    // The department goes in the low four bits and the open-price flag in 0x20, so a department
    // above 15 loses its higher bits.
    record[11] = static_cast<char>((plu.dept & 0x0F) | (plu.open ? 0x20 : 0));
    PutInt(record, 12, plu.price, 4);
    PutInt(record, 16, plu.quantity, 4);
    PutInt(record, 20, plu.stock, 4);
    // 13 digits right-aligned in 14 nibbles, the last nibble unused.
    std::string digits = std::string(13 - plu.barCode.size(), '0') + plu.barCode + "0";
    for (std::size_t i = 0; i < 7; ++i)
        record[24 + i] = static_cast<char>(((digits[2 * i] - '0') << 4) | (digits[2 * i + 1] - '0'));
    return record;
}

} // namespace DumpBytes
