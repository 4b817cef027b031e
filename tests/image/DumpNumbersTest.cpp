/*
 * Checks the little-endian integer readers and the packed-decimal bar code reader against bytes
 * built with DumpBytes. Most cases put the data at an offset of 3 or 1, so a reader that ignored
 * its offset argument would fail. Reads past the end of the data are expected to give zeros rather
 * than fail.
 */
#include "image/DumpNumbers.h"
#include "DumpBytes.h"

#include <gtest/gtest.h>

namespace {

struct Int48Case {
    std::initializer_list<uint8_t> bytes;
    int64_t expected;
};

// Bytes are least significant first. 00 00 01 00 00 00 puts 1 in bit 16, giving 65536. A top byte
// of 0x80 sets bit 47, the sign bit of a 48-bit value, giving -2^47.
TEST(DumpNumbers, SixByteIntegers) {
    const Int48Case cases[] = {
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {{0x00, 0x00, 0x01, 0x00, 0x00, 0x00}, 65536},
        {{0x00, 0x00, 0x00, 0x00, 0x01, 0x00}, 4294967296LL},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x80}, -140737488355328LL},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, 140737488355327LL},
        {{0x39, 0x30, 0x00, 0x00, 0x00, 0x00}, 12345},
        {{0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}, -65536},
    };
    for (const auto& c : cases) {
        // Three zero bytes come before the case's bytes, so the read must start at offset 3.
        const std::string data = DumpBytes().Bytes(3, c.bytes).Data();
        EXPECT_EQ(DumpInt48(data, 3), c.expected) << "expected " << c.expected;
    }
}

// 0x34, 0x12 reads as 0x1234. 0xFE, 0xFF reads as -2 when signed and 0xFFFE when unsigned, so the
// signed and unsigned readers share their byte order.
TEST(DumpNumbers, SmallIntegersAreLittleEndianTwosComplement) {
    const std::string data =
        DumpBytes().Bytes(0, {0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x92}).Data();
    EXPECT_EQ(DumpUInt16(data, 0), 0x1234);
    EXPECT_EQ(DumpInt16(data, 2), -2);
    EXPECT_EQ(DumpUInt16(data, 2), 0xFFFE);
    EXPECT_EQ(DumpUInt32(data, 4), 0x92345678u);
    EXPECT_EQ(DumpInt32(data, 4), static_cast<int32_t>(0x92345678u));
}

TEST(DumpNumbers, BytesPastTheEndReadAsZero) {
    const std::string data = DumpBytes().Bytes(0, {0xFF, 0xFF, 0xFF}).Data();
    // Reading from offset 1 finds two 0xFF bytes and two missing ones, counted as zero, so the
    // result is 0xFFFF.
    EXPECT_EQ(DumpUInt32(data, 1), 0xFFFFu);
    EXPECT_EQ(DumpInt48(data, 10), 0);
    EXPECT_EQ(DumpByte(data, 3), 0);
}

struct BarCodeCase {
    std::initializer_list<uint8_t> bytes;
    std::string digits;
    std::string held;
};

// Seven bytes hold the digits as nibbles, high nibble first, and the last low nibble is ignored.
// For example 00 00 00 00 00 04 2F gives 000000000042, which is cut to "42", and HeldBarCode pads
// it back to five digits as "00042". Codes with five or more digits are held unchanged.
TEST(DumpNumbers, PackedBcdBarCodes) {
    const BarCodeCase cases[] = {
        // The low nibble of the seventh byte is not part of the code.
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x2F}, "42", "00042"},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x27}, "42", "00042"},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, "", ""},
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x70}, "7", "00007"},
        {{0x00, 0x00, 0x00, 0x00, 0x01, 0x23, 0x40}, "1234", "01234"},
        {{0x00, 0x00, 0x00, 0x00, 0x12, 0x34, 0x50}, "12345", "12345"},
        {{0x80, 0x12, 0x34, 0x56, 0x78, 0x90, 0x10}, "8012345678901", "8012345678901"},
        // Zeros inside the code stay; only leading zeros go.
        {{0x00, 0x00, 0x00, 0x01, 0x00, 0x20, 0x00}, "100200", "100200"},
    };
    for (const auto& c : cases) {
        // The single zero byte from the constructor makes the code start at offset 1.
        const std::string data = DumpBytes(1).Bytes(1, c.bytes).Data();
        const std::string digits = DumpBarCodeDigits(data, 1);
        EXPECT_EQ(digits, c.digits);
        EXPECT_EQ(HeldBarCode(digits), c.held);
    }
}

// The digits here are 1, A and B. The test expects "100", so A and B each come out as '0'.
TEST(DumpNumbers, NibblesAboveNineNeverBecomeCharacters) {
    const std::string data =
        DumpBytes().Bytes(0, {0x00, 0x00, 0x00, 0x00, 0x00, 0x1A, 0xB0}).Data();
    EXPECT_EQ(DumpBarCodeDigits(data, 0), "100");
}

} // namespace
