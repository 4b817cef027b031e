#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The registers have their own character codes. "ecrprog.chr" gives, for
// every station character (line i for character i), the register's code as
// decimal text; the register byte is that number plus 31. Text keyed into a
// programming record goes out as the concatenated code texts; text the
// register is to print (an article's description) goes out as register
// bytes; text comes back as register bytes.
class CharacterTable {
  public:
    static constexpr int Size = 256;

    // Every character sent as a blank, every byte read as a blank: what the
    // station falls back to when it has no table at all.
    CharacterTable();

    // Builds the three directions from the lines of "ecrprog.chr". Lines past
    // the end of `lines`, and lines that do not start with a number, leave
    // their character mapped to a blank.
    static CharacterTable FromLines(const std::vector<std::string_view>& lines);

    std::string_view CodeText(unsigned char stationChar) const;
    uint8_t RegisterByte(unsigned char stationChar) const;
    char StationChar(uint8_t registerByte) const;

    // A station text as the register's keys expect it: code texts, unpadded.
    std::string EncodeText(std::string_view text) const;
    // A station text in the register's own bytes, character by character.
    std::string RegisterText(std::string_view text) const;
    // Register bytes of a dumped record to station text, byte by byte.
    std::string DecodeText(std::string_view registerBytes) const;

    // Lines that gave a character its code; below 256 the table is short.
    int CodedLines() const { return codedLines_; }
    // First line (counted from 0) that was present but held no number, or -1.
    int FirstBadLine() const { return firstBadLine_; }

  private:
    std::array<std::string, Size> codeText_;
    std::array<uint8_t, Size> registerByte_{};
    std::array<char, Size> stationChar_{};
    int codedLines_ = 0;
    int firstBadLine_ = -1;
};
