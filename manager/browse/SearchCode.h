#pragma once

#include <optional>
#include <string>
#include <string_view>

// The code "By Code" searches for: the search text from its first digit 1 to
// 9 to its end, which must then be digits only. Empty when the text holds no
// such code ("Bad article Code"): leading zeros never count, so 000 and an
// empty text are bad, 00123 and abc123 search 123, 12a3 is bad.
std::optional<std::string> ParseSearchCode(std::string_view text);
