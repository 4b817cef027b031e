#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Number formats inside the registers' dumps, all little-endian. Bytes past
// the end of the data read as zero: a short dump must give zeros, never read
// beyond what arrived.
uint8_t DumpByte(std::string_view data, std::size_t offset);
uint16_t DumpUInt16(std::string_view data, std::size_t offset);
int16_t DumpInt16(std::string_view data, std::size_t offset);
uint32_t DumpUInt32(std::string_view data, std::size_t offset);
int32_t DumpInt32(std::string_view data, std::size_t offset);
// Signed 48-bit two's complement: low uint16 + middle uint16 × 65536 +
// high int16 × 4294967296.
int64_t DumpInt48(std::string_view data, std::size_t offset);

// Seven bytes of packed BCD, high nibble first; 13 digits count (the last
// nibble is ignored) and leading zeros are dropped: all zeros give "".
std::string DumpBarCodeDigits(std::string_view data, std::size_t offset);

// How the image holds a bar code: codes of 1 to 4 digits padded on the left
// with "0" to 5 characters (the registers treat them as 5-digit codes).
std::string HeldBarCode(std::string_view digits);
