/*
 * Skips to the first digit 1 to 9 and accepts the rest only if all of it is digits, so "x0012"
 * gives "12".
 */
#include "browse/SearchCode.h"

#include <algorithm>

std::optional<std::string> ParseSearchCode(std::string_view text) {
    const auto first = text.find_first_of("123456789");
    if (first == std::string_view::npos) return std::nullopt;
    const std::string_view code = text.substr(first);
    if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::string(code);
}
