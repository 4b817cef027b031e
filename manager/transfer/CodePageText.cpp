/*
 * Wraps two iconv converters, one for each direction, opened in the constructor and closed in the
 * destructor. A code page iconv does not know leaves its handle at Closed, and both conversions
 * check for that. Pure ASCII passes through both ways without touching iconv. FromUtf8 converts a
 * whole text in one call and fails as a whole, while ToUtf8 converts byte by byte, so an undefined
 * byte costs only its own character.
 */
#include "transfer/CodePageText.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace {

bool Ascii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

iconv_t Handle(void* handle) {
    return static_cast<iconv_t>(handle);
}

} // namespace

// iconv_open signals failure with (iconv_t)-1, the same value as Closed, so a failed open just
// leaves the member Closed.
CodePageText::CodePageText(std::string_view codePage) : codePage_(codePage) {
    toTable_ = iconv_open(codePage_.c_str(), "UTF-8");
    fromTable_ = iconv_open("UTF-8", codePage_.c_str());
}

CodePageText::~CodePageText() {
    if (toTable_ != Closed) iconv_close(Handle(toTable_));
    if (fromTable_ != Closed) iconv_close(Handle(fromTable_));
}

std::optional<std::string> CodePageText::FromUtf8(std::string_view text) const {
    if (Ascii(text)) return std::string(text);
    if (toTable_ == Closed || !IsUtf8(text)) return std::nullopt;
    // Resets the converter's state before each use, since one handle serves every call on the
    // object.
    iconv(Handle(toTable_), nullptr, nullptr, nullptr, nullptr);
    // The output is sized to the input and cut to what was written: a 2-byte UTF-8 character
    // becomes 1 byte in a single-byte page.
    std::string out(text.size(), '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    char* put = out.data();
    std::size_t outLeft = out.size();
    // A single-byte code page never needs more bytes than UTF-8 does.
    if (iconv(Handle(toTable_), &in, &inLeft, &put, &outLeft) == static_cast<std::size_t>(-1))
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

std::string CodePageText::ToUtf8(std::string_view bytes) const {
    if (Ascii(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            continue;
        }
        // One byte at a time, into a buffer large enough for any single UTF-8 sequence.
        char buffer[8];
        char* in = const_cast<char*>(bytes.data() + at);
        std::size_t inLeft = 1;
        char* put = buffer;
        std::size_t outLeft = sizeof buffer;
        if (fromTable_ != Closed) iconv(Handle(fromTable_), nullptr, nullptr, nullptr, nullptr);
        // An unknown code page or an undefined byte appends the replacement sequence in that
        // byte's place, so every input byte yields some output.
        if (fromTable_ == Closed ||
            iconv(Handle(fromTable_), &in, &inLeft, &put, &outLeft) == static_cast<std::size_t>(-1))
            out += "\xEF\xBF\xBD";
        else
            out.append(buffer, sizeof buffer - outLeft);
    }
    return out;
}
