/*
 * Small text helpers shared by the keyboard loader and the Windows-1252 conversion: line splitting
 * that accepts CR LF or LF, trimming of blanks and tabs, and UTF-8 encoding of one code point.
 * None keeps state, and the views returned point into the caller's text, so that text must outlive
 * them.
 */
#include "common/TextLines.h"

std::vector<std::string_view> SplitTextLines(std::string_view content) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        // A last line with no LF still counts, and a final LF adds no empty line, so "a\r\nb\n"
        // gives "a" and "b".
        std::size_t next = end == std::string_view::npos ? content.size() : end + 1;
        if (end == std::string_view::npos) end = content.size();
        std::string_view line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = next;
    }
    return lines;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

void AppendUtf8(std::string& out, uint32_t point) {
    // Takes one, two or three bytes by range: 0xE9 gives 0xC3 0xA9.
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}
