#pragma once

#include "common/FileError.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Reads a station text file the way its writer laid it out: a text field
// takes at most its width from the rest of its line and the line is then
// done; a number skips blanks and line ends before it. Every fault names the
// file and the line it was found on.
class TextFileCursor {
  public:
    TextFileCursor(std::string_view content, std::string fileName);

    // True when nothing but line ends and blanks is left (a trailing empty
    // line, or a DOS end-of-file mark, is no record).
    bool AtEnd() const;

    std::optional<FileError> ReadText(std::size_t width, std::string& text);
    std::optional<FileError> ReadNumber(int64_t& value);
    // What is left of the current line (after the numbers read from it).
    std::string TakeRestOfLine();
    void SkipRestOfLine();

    int Line() const { return line_; }
    FileError ErrorHere(std::string message) const;
    FileError ErrorAt(int line, std::string message) const;

  private:
    std::string_view CurrentLineRest() const;
    void MoveToNextLine();

    std::string_view content_;
    std::string fileName_;
    std::size_t at_ = 0;
    int line_ = 1;
};
