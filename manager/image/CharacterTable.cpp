/*
 * Builds the mapping between station characters and register codes, then applies it character by
 * character. FromLines overwrites the blank defaults for each line that starts with digits. It
 * fills each character's code text and register byte, and the reverse table from register byte to
 * station character.
 */
#include "image/CharacterTable.h"

namespace {

// The register's own code of the blank: register byte 32.
constexpr std::string_view BlankCode = "01";
constexpr uint8_t BlankByte = 32;
constexpr int CodeOffset = 31;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

CharacterTable::CharacterTable() {
    codeText_.fill(std::string(BlankCode));
    registerByte_.fill(BlankByte);
    stationChar_.fill(' ');
}

CharacterTable CharacterTable::FromLines(const std::vector<std::string_view>& lines) {
    CharacterTable table;
    std::array<bool, Size> byteTaken{};
    // Lines after the 256th are ignored.
    const int present = lines.size() < Size ? static_cast<int>(lines.size()) : Size;
    for (int i = 0; i < present; ++i) {
        // Only the first two characters are read, so a code is one or two digits and the register
        // byte lies between 31 and 130. For example, a line reading "34x" gives code "34" and
        // register byte 65.
        std::string_view line = lines[static_cast<std::size_t>(i)].substr(0, 2);
        std::size_t digits = 0;
        while (digits < line.size() && IsDigit(line[digits]))
            ++digits;
        // The character keeps the blank code. Only the first such line is recorded.
        if (digits == 0) {
            if (table.firstBadLine_ < 0) table.firstBadLine_ = i;
            continue;
        }
        std::string_view code = line.substr(0, digits);
        int value = 0;
        for (char c : code)
            value = value * 10 + (c - '0');
        const int registerByte = value + CodeOffset;
        table.codeText_[static_cast<std::size_t>(i)] = std::string(code);
        table.registerByte_[static_cast<std::size_t>(i)] = static_cast<uint8_t>(registerByte);
        ++table.codedLines_;
        // The first character that claims a register byte keeps it, and the
        // register's blank always reads as a blank.
        if (registerByte != BlankByte && !byteTaken[static_cast<std::size_t>(registerByte)]) {
            byteTaken[static_cast<std::size_t>(registerByte)] = true;
            // The line's index is the station character, which is why the reverse table stores i.
            table.stationChar_[static_cast<std::size_t>(registerByte)] = static_cast<char>(i);
        }
    }
    return table;
}

// An unsigned char index always lies within the 256 entries.
std::string_view CharacterTable::CodeText(unsigned char stationChar) const {
    return codeText_[stationChar];
}

uint8_t CharacterTable::RegisterByte(unsigned char stationChar) const {
    return registerByte_[stationChar];
}

char CharacterTable::StationChar(uint8_t registerByte) const {
    return stationChar_[registerByte];
}

std::string CharacterTable::EncodeText(std::string_view text) const {
    std::string encoded;
    // Codes are at most two digits, so twice the text's length is the most the encoded text can
    // need.
    encoded.reserve(text.size() * 2);
    for (char c : text)
        encoded += CodeText(static_cast<unsigned char>(c));
    return encoded;
}

std::string CharacterTable::RegisterText(std::string_view text) const {
    std::string bytes;
    bytes.reserve(text.size());
    for (char c : text)
        bytes += static_cast<char>(RegisterByte(static_cast<unsigned char>(c)));
    return bytes;
}

std::string CharacterTable::DecodeText(std::string_view registerBytes) const {
    std::string decoded;
    decoded.reserve(registerBytes.size());
    for (char c : registerBytes)
        decoded += StationChar(static_cast<uint8_t>(c));
    return decoded;
}
