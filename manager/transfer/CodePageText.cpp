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
            more = 1, point = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2, point = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3, point = lead & 0x07;
        } else {
            return false;
        }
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
    iconv(Handle(toTable_), nullptr, nullptr, nullptr, nullptr);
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
        char buffer[8];
        char* in = const_cast<char*>(bytes.data() + at);
        std::size_t inLeft = 1;
        char* put = buffer;
        std::size_t outLeft = sizeof buffer;
        if (fromTable_ != Closed) iconv(Handle(fromTable_), nullptr, nullptr, nullptr, nullptr);
        if (fromTable_ == Closed ||
            iconv(Handle(fromTable_), &in, &inLeft, &put, &outLeft) == static_cast<std::size_t>(-1))
            out += "\xEF\xBF\xBD";
        else
            out.append(buffer, sizeof buffer - outLeft);
    }
    return out;
}
