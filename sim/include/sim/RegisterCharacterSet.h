#pragma once

#include <string>

namespace vemo::sim {

// The register's own character codes. On the keyboard a character is keyed
// as its two-digit code n (1..99); the register stores it as the byte n + 31,
// so that the printable ASCII range keeps its usual bytes ("34" is 'A').
class RegisterCharacterSet {
  public:
    // Pairs of digits to stored bytes. A code of 00 or an odd last digit
    // cannot be keyed on the register and stores a blank.
    static std::string decodeKeyed(const std::string& digits);
    // Stored bytes to the digit pairs that would key them.
    static std::string encodeForKeying(const std::string& text);
    // A description sent between quotes is already in stored bytes: the
    // register keeps its first 11 and prints a byte it has no character for
    // (outside 32 to 130) as a blank.
    static std::string printedDescription(const std::string& bytes);
};

} // namespace vemo::sim
