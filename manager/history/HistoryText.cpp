/*
 * Converts the history's 8-bit text to UTF-8. Windows-1252 text goes through Windows1252ToUtf8.
 * Text in any other code page goes through a table of its bytes 0x80 to 0xFF, which iconv builds
 * on first use of that code page and which is kept for the life of the process behind a mutex.
 * CodePageOfTable reads the code-page byte of an article table's header to choose the name.
 */
#include "history/HistoryText.h"

#include "articles/DbfHeader.h"
#include "common/Utf8Text.h"

#include <array>
#include <fstream>
#include <iconv.h>
#include <map>
#include <mutex>

namespace {

using UpperHalf = std::array<std::string, 128>;

// Bytes 0x80 to 0xFF of a single-byte code page as UTF-8, from the C
// library's converter, made once per code page.
UpperHalf MakeHalf(const std::string& codePage) {
    UpperHalf half;
    // Every byte starts as the replacement the header names for undefined bytes. If iconv_open
    // refuses the code page's name, the whole half stays that way, so only the ASCII of such text
    // survives.
    half.fill("\xEF\xBF\xBD");
    iconv_t convert = iconv_open("UTF-8", codePage.c_str());
    if (convert == reinterpret_cast<iconv_t>(-1)) return half;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        char from = static_cast<char>(byte);
        char to[8] = {};
        char* in = &from;
        char* out = to;
        std::size_t inLeft = 1, outLeft = sizeof to;
        // Clears the converter's shift state before each byte, so that each byte converts on its
        // own.
        iconv(convert, nullptr, nullptr, nullptr, nullptr);
        // A byte the code page leaves undefined fails here and keeps its replacement; a success
        // stores exactly the bytes written between `to` and `out`.
        if (iconv(convert, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1))
            half[static_cast<std::size_t>(byte - 0x80)] = std::string(to, out);
    }
    iconv_close(convert);
    return half;
}

const UpperHalf& HalfOf(std::string_view codePage) {
    static std::mutex guard;
    static std::map<std::string, UpperHalf, std::less<>> halves;
    // The one lock covers both the lookup and the insertion. The returned reference stays valid
    // after the unlock, because std::map never moves its elements when others are inserted.
    const std::lock_guard lock(guard);
    auto found = halves.find(codePage);
    if (found == halves.end())
        found = halves.emplace(std::string(codePage), MakeHalf(std::string(codePage))).first;
    return found->second;
}

} // namespace

std::string Utf8FromStation(std::string_view text) {
    return Windows1252ToUtf8(text);
}

std::string Utf8FromCodePage(std::string_view text, std::string_view codePage) {
    // An empty name is read as Windows-1252, the same fallback CodePageOfTable gives for a header
    // it cannot read.
    if (codePage.empty() || codePage == "windows-1252") return Windows1252ToUtf8(text);
    bool ascii = true;
    for (const char c : text)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    // All-ASCII text is returned as it came, without building a table or taking the lock.
    if (ascii) return std::string(text);
    const UpperHalf& half = HalfOf(codePage);
    std::string utf8;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            utf8 += c;
        else
            utf8 += half[byte - 0x80];
    }
    return utf8;
}

std::string CodePageOfTable(const std::string& tablePath) {
    std::ifstream in(tablePath, std::ios::binary);
    char header[DbfHeader::CodePageOffset + 1] = {};
    in.read(header, sizeof header);
    // A file that cannot be opened, or one shorter than the header up to the code-page byte,
    // leaves gcount short and yields the default.
    if (in.gcount() != sizeof header) return "windows-1252";
    return std::string(CodePageName(static_cast<uint8_t>(header[DbfHeader::CodePageOffset])));
}
