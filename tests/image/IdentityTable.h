#pragma once

#include "image/CharacterTable.h"

#include <string>
#include <string_view>
#include <vector>

// The shipped table: printable ASCII to itself (line c holds c - 31).
inline CharacterTable IdentityTable() {
    std::vector<std::string> text;
    for (int c = 0; c < 256; ++c) {
        const int code = (c >= 32 && c <= 126) ? c - 31 : 0;
        text.push_back((code < 10 ? "0" : "") + std::to_string(code));
    }
    std::vector<std::string_view> lines(text.begin(), text.end());
    return CharacterTable::FromLines(lines);
}
