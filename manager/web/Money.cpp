/*
 * Keeps amounts as an integer count of minor units plus their decimal places. Parse reads the
 * history's text. += brings both sides to the larger decimal count before adding. Text and Value
 * turn the result back into text or a double.
 */
#include "web/Money.h"

#include "history/HistoryQuery.h"

#include <algorithm>
#include <charconv>

namespace {

int64_t Scaled(int64_t units, int from, int to) {
    for (int d = from; d < to; ++d)
        units *= 10;
    return units;
}

} // namespace

std::optional<Money> Money::Parse(const std::string& text) {
    Money money;
    std::string digits;
    bool negative = false, point = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A minus counts only as the first character; a second point or any other character
        // rejects the text. "-12.5" gives {-125, 1}.
        if (c == '-' && i == 0) {
            negative = true;
        } else if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            if (point) ++money.Decimals;
        } else {
            return std::nullopt;
        }
    }
    // At most 18 digits always fit in int64_t; a text without digits, such as "-", is no amount.
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    std::from_chars(digits.data(), digits.data() + digits.size(), money.Units);
    if (negative) money.Units = -money.Units;
    return money;
}

Money& Money::operator+=(const Money& other) {
    const int decimals = std::max(Decimals, other.Decimals);
    // {1250, 2} += {3, 0} scales 3 to 300 and gives {1550, 2}.
    Units = Scaled(Units, Decimals, decimals) + Scaled(other.Units, other.Decimals, decimals);
    Decimals = decimals;
    return *this;
}

std::string Money::Text() const {
    return MinorUnitsText(std::to_string(Units), Decimals);
}

std::string Money::Text(int decimals) const {
    Money widened = *this;
    widened += Money{0, decimals};
    return widened.Text();
}

double Money::Value() const {
    double value = static_cast<double>(Units);
    for (int d = 0; d < Decimals; ++d)
        value /= 10;
    return value;
}
