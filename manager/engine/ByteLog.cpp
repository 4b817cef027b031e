/*
 * Keeps the monitor tab's traffic log as lines of text. Log adds a direction line, then LogBytes
 * splits the first 16 bytes into lines of 8. FormatLine writes each line as hex pairs followed by
 * the same bytes as quoted characters. Adding any line, or changing the enabled switch, raises
 * revision_.
 */
#include "engine/ByteLog.h"

namespace {
constexpr std::size_t LoggedBytes = 16;
constexpr std::size_t BytesPerLine = 8;
constexpr char Hex[] = "0123456789ABCDEF";
} // namespace

void ByteLog::SetEnabled(bool on) {
    if (on != enabled_) ++revision_;
    enabled_ = on;
}

void ByteLog::Log(std::string_view direction, std::string_view bytes) {
    if (!enabled_) return;
    Add(std::string(direction));
    LogBytes(bytes);
}

void ByteLog::LogBytes(std::string_view bytes) {
    bytes = bytes.substr(0, LoggedBytes);
    for (std::size_t at = 0; at < bytes.size(); at += BytesPerLine)
        Add(FormatLine(bytes.substr(at, BytesPerLine)));
}

std::string ByteLog::FormatLine(std::string_view bytes) {
    std::string hex;
    std::string chars;
    for (std::size_t i = 0; i < BytesPerLine; ++i) {
        if (i < bytes.size()) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            hex += Hex[byte >> 4];
            hex += Hex[byte & 0x0F];
            hex += ' ';
            // Control bytes below 0x20 show as dots, and bytes from 0x80 up are copied as they
            // are.
            chars += byte < 0x20 ? '.' : static_cast<char>(byte);
        } else {
            hex += "   ";
            chars += ' ';
        }
    }
    return hex + "  \"" + chars + "\"";
}

void ByteLog::Add(std::string line) {
    // A log left running for days must not eat the memory.
    if (lines_.size() > MaxLines) lines_.clear();
    lines_.push_back(std::move(line));
    ++revision_;
}

std::size_t ByteLog::TopLine() const {
    return lines_.size() > VisibleLines ? lines_.size() - VisibleLines : 0;
}
