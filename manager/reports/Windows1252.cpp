/*
 * Converts the station's 8-bit text to UTF-8 one byte at a time. Bytes below 0x80 pass unchanged,
 * 0x80 to 0x9F go through the table of code points, and 0xA0 and above become the code point of
 * the same number.
 */
#include "reports/Windows1252.h"

#include "common/TextLines.h"

#include <array>
#include <cstdint>

namespace {

// Code points of 0x80 to 0x9F; the rest of the set is Latin-1.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    // The extra eighth is only a guess at how many bytes will need two or three UTF-8 bytes; the
    // string grows further if needed.
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte < 0x80)
            out += c;
        else if (byte < 0xA0)
            AppendUtf8(out, HighControls[byte - 0x80u]);
        else
            AppendUtf8(out, static_cast<char16_t>(byte));
    }
    return out;
}
