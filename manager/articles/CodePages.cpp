#include "articles/CodePages.h"

#include <array>
#include <cstdint>
#include <iconv.h>
#include <map>

namespace {

// A character the station's own code page has no place for.
constexpr char Q = '?';

// Bytes 0x80 to 0xFF of a code page, each as the Windows-1252 byte of the
// same character; the lower half is ASCII in all of them.
using UpperHalf = std::array<char, 128>;

// The code pages a table's header can name (CodePageName) besides the
// station's own. Their upper halves come from the C library's converters,
// made once: the sale looks every name up through them.
constexpr const char* TableCodePages[] = {"IBM437",       "IBM850",       "IBM852",
                                          "IBM866",       "IBM865",       "windows-1250",
                                          "windows-1251", "windows-1253", "windows-1254"};

UpperHalf ConvertedHalf(const char* codePage) {
    UpperHalf half;
    half.fill(Q);
    iconv_t convert = iconv_open("WINDOWS-1252", codePage);
    if (convert == reinterpret_cast<iconv_t>(-1)) return half;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        char from = static_cast<char>(byte);
        char to = Q;
        char* in = &from;
        char* out = &to;
        std::size_t inLeft = 1, outLeft = 1;
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
        // A byte the code page leaves undefined, or a character Windows-1252
        // has no place for, stays '?'.
        if (iconv(convert, &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) to = Q;
        half[static_cast<std::size_t>(byte - 0x80)] = to;
    }
    iconv_close(convert);
    return half;
}

const std::map<std::string_view, UpperHalf>& UpperHalves() {
    static const std::map<std::string_view, UpperHalf> halves = [] {
        std::map<std::string_view, UpperHalf> made;
        for (const char* codePage : TableCodePages)
            made.emplace(codePage, ConvertedHalf(codePage));
        return made;
    }();
    return halves;
}

} // namespace

std::string StationText(std::string_view tableText, std::string_view codePage) {
    const auto& halves = UpperHalves();
    const auto half = halves.find(codePage);
    if (half == halves.end()) return std::string(tableText);
    std::string text(tableText);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80) c = half->second[byte - 0x80];
    }
    return text;
}
