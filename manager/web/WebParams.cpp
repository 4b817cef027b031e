/*
 * Validators for the pages' parameters. Each returns the accepted text or number unchanged, or
 * nothing with `error` set to a reason for the owner. Date arithmetic goes through the day numbers
 * of history/PeriodKeys.
 */
#include "web/WebParams.h"

#include "common/Utf8Text.h"
#include "history/PeriodKeys.h"

#include <algorithm>
#include <charconv>

namespace WebParams {

std::optional<std::string> Date(const std::string& text, std::string& error) {
    // The year bounds are compared as strings, which holds because the length is fixed at 10 and
    // the format is checked first.
    if (text.size() != 10 || !IsIsoDate(text) || text < "2000-01-01" || text > "2099-12-31") {
        error = "not a date (give it as 2026-12-13)";
        return std::nullopt;
    }
    return text;
}

std::optional<int64_t> Number(const std::string& text, int64_t least, int64_t most,
                              const char* what, std::string& error) {
    int64_t value = 0;
    // At most 18 digits always fit in int64_t, so from_chars cannot overflow. A sign, space or
    // other character is refused before parsing; leading zeros pass. "0" for a register gives "not
    // a register (1 to 8)".
    const bool digits =
        !text.empty() && text.size() <= 18 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (problem == std::errc() && end == text.data() + text.size() && value >= least &&
            value <= most)
            return value;
    }
    error = std::string("not ") + what + " (" + std::to_string(least) + " to " +
            std::to_string(most) + ")";
    return std::nullopt;
}

std::optional<int> Register(const std::string& text, std::string& error) {
    const auto number = Number(text, 1, 8, "a register", error);
    if (!number) return std::nullopt;
    return static_cast<int>(*number);
}

std::optional<std::string> Station(const std::string& text, std::string& error) {
    // Bytes 0x00 to 0x1F and DEL are refused; bytes 0x80 and above pass here and are then checked
    // as UTF-8.
    const bool printable = std::none_of(text.begin(), text.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    });
    if (text.empty() || text.size() > LongestValue || !printable || !IsUtf8(text)) {
        error = "not a station's name";
        return std::nullopt;
    }
    return text;
}

std::string Unknown(const std::vector<std::pair<std::string, std::string>>& params,
                    const std::vector<std::string>& known) {
    std::string unknown;
    for (const auto& [name, value] : params)
        if (std::find(known.begin(), known.end(), name) == known.end())
            unknown += (unknown.empty() ? "" : ", ") + name;
    return unknown;
}

std::string DayAfter(const std::string& date, int64_t days) {
    const auto number = DayNumber(date);
    // A date that has no day number comes back unchanged instead of failing.
    return number ? DateOfDayNumber(*number + days) : date;
}

} // namespace WebParams
