/*
 * Reads little-endian integers and packed bar-code digits from register dumps. A byte read past
 * the end of the data counts as zero, so a short record decodes without error.
 */
#include "image/DumpNumbers.h"

uint8_t DumpByte(std::string_view data, std::size_t offset) {
    return offset < data.size() ? static_cast<uint8_t>(data[offset]) : 0;
}

uint16_t DumpUInt16(std::string_view data, std::size_t offset) {
    // Low byte first: bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint16_t>(DumpByte(data, offset) | DumpByte(data, offset + 1) << 8);
}

int16_t DumpInt16(std::string_view data, std::size_t offset) {
    return static_cast<int16_t>(DumpUInt16(data, offset));
}

uint32_t DumpUInt32(std::string_view data, std::size_t offset) {
    return static_cast<uint32_t>(DumpUInt16(data, offset)) |
           static_cast<uint32_t>(DumpUInt16(data, offset + 2)) << 16;
}

int32_t DumpInt32(std::string_view data, std::size_t offset) {
    return static_cast<int32_t>(DumpUInt32(data, offset));
}

// Two unsigned low words plus a signed top word carry the sign. For example, six 0xFF bytes give
// 65535 + 65535*65536 - 4294967296 = -1.
int64_t DumpInt48(std::string_view data, std::size_t offset) {
    return static_cast<int64_t>(DumpUInt16(data, offset)) +
           static_cast<int64_t>(DumpUInt16(data, offset + 2)) * 65536 +
           static_cast<int64_t>(DumpInt16(data, offset + 4)) * 4294967296LL;
}

std::string DumpBarCodeDigits(std::string_view data, std::size_t offset) {
    constexpr int Digits = 13;
    std::string digits;
    for (int i = 0; i < Digits; ++i) {
        // Each byte packs two digits, high nibble first. Thirteen digits use seven bytes, leaving
        // the last byte's low nibble unread.
        const uint8_t packed = DumpByte(data, offset + static_cast<std::size_t>(i / 2));
        int nibble = (i % 2 == 0) ? packed >> 4 : packed & 0x0F;
        // A nibble above 9 is no digit; the register never sends one, and a
        // noisy line must not put letters into a bar code.
        if (nibble > 9) nibble = 0;
        // Leading zeros are dropped, so an all-zero code comes back empty.
        if (digits.empty() && nibble == 0) continue;
        digits += static_cast<char>('0' + nibble);
    }
    return digits;
}

std::string HeldBarCode(std::string_view digits) {
    constexpr std::size_t ShortCodeWidth = 5;
    std::string held(digits);
    // Codes of one to four digits are padded to five with leading zeros, so "123" becomes "00123".
    // Empty and longer codes are left as they are.
    if (!held.empty() && held.size() < ShortCodeWidth)
        held.insert(0, ShortCodeWidth - held.size(), '0');
    return held;
}
