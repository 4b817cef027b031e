#pragma once

#include <string>

// The texts of `vemo --help` and `vemo COMMAND --help`, and the one-line
// usage printed under an argument error.
namespace HelpTexts {
// The overview: every command and the options they share.
std::string Overview();
// The help of one command; "" for a command that does not exist.
std::string ForCommand(const std::string& command);
// "usage: vemo ..." for the command, or for all of them when it is "".
std::string UsageLine(const std::string& command);
} // namespace HelpTexts
