/*
 * Walks in-memory text for the data-file parsers. It keeps a byte position and a line number, and
 * ErrorHere puts that line number into each FileError. ReadNumber takes one blank-separated token,
 * even across line ends, and stops right after it, so callers follow it with SkipRestOfLine or
 * TakeRestOfLine. ReadText takes the rest of the current line, cut to a width, and moves on.
 */
#include "files/TextFileCursor.h"

#include <charconv>
#include <utility>

namespace {

// Control-Z, which old DOS tools leave at the end of a file, is treated as space so it never reads
// as a token.
constexpr char DosEndOfFile = 0x1A;

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsSpace(char c) {
    return IsBlank(c) || c == '\r' || c == '\n' || c == DosEndOfFile;
}

} // namespace

TextFileCursor::TextFileCursor(std::string_view content, std::string fileName)
    : content_(content), fileName_(std::move(fileName)) {}

bool TextFileCursor::AtEnd() const {
    // Only whitespace and Control-Z left over counts as the end, so a file ending in blank lines
    // is at its end.
    for (std::size_t i = at_; i < content_.size(); ++i)
        if (!IsSpace(content_[i])) return false;
    return true;
}

FileError TextFileCursor::ErrorHere(std::string message) const {
    return FileError{fileName_, line_, std::move(message)};
}

FileError TextFileCursor::ErrorAt(int line, std::string message) const {
    return FileError{fileName_, line, std::move(message)};
}

std::string_view TextFileCursor::CurrentLineRest() const {
    std::string_view rest = content_.substr(at_);
    // A last line without '\n' runs to the end of the content. A trailing '\r' is dropped, so CR
    // LF and LF files read alike.
    std::size_t end = rest.find('\n');
    if (end != std::string_view::npos) rest = rest.substr(0, end);
    if (!rest.empty() && rest.back() == '\r') rest.remove_suffix(1);
    return rest;
}

void TextFileCursor::MoveToNextLine() {
    std::size_t end = content_.find('\n', at_);
    // With no further '\n' the cursor jumps to the end, and the line count is not advanced.
    if (end == std::string_view::npos) {
        at_ = content_.size();
        return;
    }
    at_ = end + 1;
    ++line_;
}

std::optional<FileError> TextFileCursor::ReadText(std::size_t width, std::string& text) {
    // Fails only when nothing at all is left. Longer text is cut, so width 3 gives "Cof" from
    // "Coffee".
    if (at_ >= content_.size()) return ErrorHere("Unexpected end of file");
    text = std::string(CurrentLineRest().substr(0, width));
    MoveToNextLine();
    return std::nullopt;
}

std::optional<FileError> TextFileCursor::ReadNumber(int64_t& value) {
    while (at_ < content_.size() && IsSpace(content_[at_])) {
        // Line ends crossed while skipping are counted, so an error names the line of the bad
        // token.
        if (content_[at_] == '\n') ++line_;
        ++at_;
    }
    if (at_ >= content_.size()) return ErrorHere("Unexpected end of file");
    std::size_t end = at_;
    while (end < content_.size() && !IsSpace(content_[end]))
        ++end;
    std::string_view token = content_.substr(at_, end - at_);
    // A lone "+" keeps its sign and so fails as a number.
    if (token.size() > 1 && token.front() == '+') token.remove_prefix(1);
    auto [stop, error] = std::from_chars(token.data(), token.data() + token.size(), value);
    if (error != std::errc{} || stop != token.data() + token.size())
        return ErrorHere("Invalid numeric input");
    // On an error the position stays at the start of the bad token.
    at_ = end;
    return std::nullopt;
}

std::string TextFileCursor::TakeRestOfLine() {
    std::string rest(CurrentLineRest());
    MoveToNextLine();
    return rest;
}

void TextFileCursor::SkipRestOfLine() {
    // Whatever follows a number on its line is dropped.
    MoveToNextLine();
}
