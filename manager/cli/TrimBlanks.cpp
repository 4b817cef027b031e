/*
 * Strips spaces (only ' ') from both ends; an empty or all-space text gives "".
 */
#include "cli/TrimBlanks.h"

std::string TrimBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}
