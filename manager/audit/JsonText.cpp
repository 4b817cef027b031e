#include "audit/JsonText.h"

#include "common/TextLines.h"
#include "common/Utf8Text.h"

#include <cstdint>

namespace {

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

class FlatParser {
  public:
    explicit FlatParser(std::string_view text) : text_(text) {}

    // Accepts "{}" as an empty map; both exits check AtEnd, so text after the closing brace
    // refuses the whole line.
    std::optional<std::map<std::string, std::string>> Run() {
        std::map<std::string, std::string> members;
        SkipBlanks();
        if (!Take('{')) return std::nullopt;
        SkipBlanks();
        if (Take('}')) return AtEnd() ? std::optional(members) : std::nullopt;
        while (true) {
            SkipBlanks();
            auto name = String();
            SkipBlanks();
            if (!name || !Take(':')) return std::nullopt;
            SkipBlanks();
            // Anything that does not open with a quote goes to Number, so true, null, arrays and
            // nested objects all fail there.
            auto value = Peek() == '"' ? String() : Number();
            // A name given twice refuses the line instead of keeping either value.
            if (!value || members.contains(*name)) return std::nullopt;
            members.emplace(std::move(*name), std::move(*value));
            SkipBlanks();
            if (Take('}')) break;
            if (!Take(',')) return std::nullopt;
        }
        return AtEnd() ? std::optional(members) : std::nullopt;
    }

  private:
    char Peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
    bool Take(char wanted) {
        // The bounds check matters for Take('\0'): Peek returns '\0' at the end, which would
        // otherwise match.
        if (Peek() != wanted || at_ >= text_.size()) return false;
        ++at_;
        return true;
    }
    // A newline is not a blank: the line is expected without its line break, and one inside it
    // makes the parse fail.
    void SkipBlanks() {
        while (at_ < text_.size() &&
               (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r'))
            ++at_;
    }
    bool AtEnd() {
        SkipBlanks();
        return at_ == text_.size();
    }

    // An optional minus and at least one digit, with no fraction or exponent. A lone "-" or an
    // empty run fails, while "007" is kept as "007".
    std::optional<std::string> Number() {
        const std::size_t start = at_;
        if (Peek() == '-') ++at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
            ++at_;
        if (at_ == start || (at_ == start + 1 && text_[start] == '-')) return std::nullopt;
        return std::string(text_.substr(start, at_ - start));
    }

    std::optional<std::string> String() {
        if (!Take('"')) return std::nullopt;
        std::string out;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            // JSON text is UTF-8: a string that holds other bytes would
            // not read back as the text it was written from.
            if (c == '"') return IsUtf8(out) ? std::optional(out) : std::nullopt;
            // Control bytes below 0x20 must be escaped in JSON, so one met unescaped refuses the
            // string.
            if (static_cast<uint8_t>(c) < 0x20) return std::nullopt;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (at_ >= text_.size()) return std::nullopt;
            const char escaped = text_[at_++];
            switch (escaped) {
            case '"':
            case '\\':
            case '/':
                out.push_back(escaped);
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                auto code = CodeUnit();
                if (!code) return std::nullopt;
                // A surrogate pair makes one code point above 0xFFFF.
                if (*code >= 0xD800 && *code <= 0xDBFF) {
                    if (!Take('\\') || !Take('u')) return std::nullopt;
                    auto low = CodeUnit();
                    if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
                    const uint32_t full = 0x10000 + ((*code - 0xD800) << 10) + (*low - 0xDC00);
                    out.push_back(static_cast<char>(0xF0 | (full >> 18)));
                    out.push_back(static_cast<char>(0x80 | ((full >> 12) & 0x3F)));
                    out.push_back(static_cast<char>(0x80 | ((full >> 6) & 0x3F)));
                    out.push_back(static_cast<char>(0x80 | (full & 0x3F)));
                } else if (*code >= 0xDC00 && *code <= 0xDFFF) {
                    return std::nullopt;
                } else {
                    AppendUtf8(out, *code);
                }
                break;
            }
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<uint32_t> CodeUnit() {
        // All four hex digits must be present before any is read; a non-hex digit fails the
        // escape.
        if (at_ + 4 > text_.size()) return std::nullopt;
        uint32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = HexValue(text_[at_++]);
            if (digit < 0) return std::nullopt;
            code = code << 4 | static_cast<uint32_t>(digit);
        }
        return code;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

namespace JsonText {

std::string Quote(std::string_view text) {
    std::string out = "\"";
    // Escaping runs after AsUtf8, so the checks below see only the converted bytes.
    for (const char c : AsUtf8(text)) {
        const auto byte = static_cast<uint8_t>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (byte < 0x20 || byte == 0x7F) {
            static constexpr char Digits[] = "0123456789abcdef";
            out += "\\u00";
            out.push_back(Digits[byte >> 4]);
            out.push_back(Digits[byte & 15]);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
    return out;
}

std::optional<std::map<std::string, std::string>> ParseFlatObject(std::string_view line) {
    return FlatParser(line).Run();
}

} // namespace JsonText
