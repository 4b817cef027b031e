#pragma once

#include "image/CharacterTable.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// The lines of an "ecrprog.chr" that maps printable ASCII to itself, as the
// shipped one does: line c holds c - 31, every other line 0.
inline std::vector<std::string> IdentityTableLines() {
    std::vector<std::string> text;
    for (int c = 0; c < 256; ++c) {
        const int code = (c >= 32 && c <= 126) ? c - 31 : 0;
        char line[8];
        std::snprintf(line, sizeof line, "%02d", code);
        text.emplace_back(line);
    }
    return text;
}

// That file's text, CR LF line ends.
inline std::string IdentityTableFile() {
    std::string file;
    for (const std::string& line : IdentityTableLines())
        file += line + "\r\n";
    return file;
}

inline CharacterTable IdentityTable() {
    const std::vector<std::string> text = IdentityTableLines();
    std::vector<std::string_view> lines(text.begin(), text.end());
    return CharacterTable::FromLines(lines);
}
