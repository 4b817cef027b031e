#pragma once

#include <string>

// Text as the station keys it into a register: two digits a character,
// the register byte less 31. Worked out here from that rule, not through
// the emulator's own table.
inline std::string keyed(const std::string& text) {
    std::string digits;
    for (unsigned char c : text) {
        int code = c - 31;
        digits += static_cast<char>('0' + code / 10);
        digits += static_cast<char>('0' + code % 10);
    }
    return digits;
}
