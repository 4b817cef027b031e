#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The checks every parameter of the owner's pages passes before it is used:
// a value that is not what its name says is refused with a reason, never
// passed on. Values reach the history only as bound parameters.
namespace WebParams {

// The longest value any parameter takes; a longer one is refused whole.
inline constexpr std::size_t LongestValue = 100;

// "2026-12-13", a day of the calendar from 2000 to 2099.
std::optional<std::string> Date(const std::string& text, std::string& error);
// A register, 1 to 8.
std::optional<int> Register(const std::string& text, std::string& error);
// A whole number from `least` to `most`, digits only.
std::optional<int64_t> Number(const std::string& text, int64_t least, int64_t most,
                              const char* what, std::string& error);
// A station of a chain, by its label or identity: printable, no control
// characters, at most LongestValue bytes of UTF-8.
std::optional<std::string> Station(const std::string& text, std::string& error);
// The parameters given that a page does not take; empty when all are known.
std::string Unknown(const std::vector<std::pair<std::string, std::string>>& params,
                    const std::vector<std::string>& known);

// The day `days` after (or, negative, before) `date`.
std::string DayAfter(const std::string& date, int64_t days);

} // namespace WebParams
