/*
 * Decides whether a text is already UTF-8 and otherwise converts it from Windows-1252. IsUtf8
 * walks the bytes one sequence at a time. Windows1252ToUtf8 maps bytes 0x80 to 0x9F through a
 * table and every other byte directly, encoding each with AppendUtf8. AsUtf8 picks one of the two
 * for the whole text.
 */
#include "common/Utf8Text.h"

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

bool IsUtf8(std::string_view bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[at]);
        std::size_t more = 0;
        uint32_t point = 0;
        if (lead < 0x80) {
            ++at;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            // The lead byte gives the number of continuation bytes, and its low bits start the
            // code point.
            more = 1, point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2, point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3, point = lead & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at at + more, so it must lie inside the text; a sequence
        // cut off at the end fails.
        if (at + more >= bytes.size()) return false;
        for (std::size_t n = 1; n <= more; ++n) {
            const auto next = static_cast<unsigned char>(bytes[at + n]);
            if ((next & 0xC0) != 0x80) return false;
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and points past Unicode are not UTF-8.
        static constexpr uint32_t Least[] = {0, 0x80, 0x800, 0x10000};
        if (point < Least[more] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        at += more + 1;
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view text) {
    std::string out;
    // Leaves room for one extra byte in eight; a text full of high bytes grows past it.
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

std::string AsUtf8(std::string_view text) {
    return IsUtf8(text) ? std::string(text) : Windows1252ToUtf8(text);
}
