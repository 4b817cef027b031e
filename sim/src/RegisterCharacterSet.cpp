/*
 * Converts between text and the two-digit codes keyed for text fields, and cleans description
 * bytes for printing.
 */
#include "sim/RegisterCharacterSet.h"

namespace vemo::sim {

namespace {
constexpr size_t kDescriptionBytes = 11;
} // namespace

std::string RegisterCharacterSet::decodeKeyed(const std::string& digits) {
    std::string text;
    for (size_t i = 0; i < digits.size(); i += 2) {
        if (i + 1 >= digits.size()) {
            text.push_back(' ');
            break;
        }
        // Each pair is a code from 1 to 99 for the character code + 31, e.g. "34" gives 65, 'A';
        // "00" and an odd last digit give a space.
        int code = (digits[i] - '0') * 10 + (digits[i + 1] - '0');
        text.push_back(code >= 1 && code <= 99 ? static_cast<char>(code + 31) : ' ');
    }
    return text;
}

std::string RegisterCharacterSet::encodeForKeying(const std::string& text) {
    std::string digits;
    for (unsigned char c : text) {
        // Works the other way: 'A' (65) becomes code 34, keyed as "34", and characters outside 32
        // to 130 become code 1, a space.
        int code = c >= 32 && c <= 130 ? c - 31 : 1;
        digits.push_back(static_cast<char>('0' + code / 10));
        digits.push_back(static_cast<char>('0' + code % 10));
    }
    return digits;
}

std::string RegisterCharacterSet::printedDescription(const std::string& bytes) {
    std::string text = bytes.substr(0, kDescriptionBytes);
    for (char& c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte > 130) c = ' ';
    }
    return text;
}

} // namespace vemo::sim
