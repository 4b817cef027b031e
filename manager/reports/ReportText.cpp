#include "reports/ReportText.h"

#include "common/Rounding.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

std::string RightAligned(std::string_view digits, int width) {
    std::string text;
    const int length = static_cast<int>(digits.size());
    if (width > length) text.assign(static_cast<std::size_t>(width - length), ' ');
    text.append(digits);
    return text;
}

} // namespace

std::string FormatColumn(std::string_view text, int width, int margin, char align) {
    if (width <= 0) return {};
    const int length = static_cast<int>(text.size());
    if (width <= length) return std::string(text.substr(0, static_cast<std::size_t>(width)));
    const int room = width - length;
    int front = 0;
    if (align == 'C')
        front = room / 2;
    else if (align == 'R')
        front = room - margin;
    else
        front = std::min(margin, room);
    // A margin wider than the room left (or a negative one) must not shift
    // the text out of its column.
    front = std::clamp(front, 0, room);
    std::string column(static_cast<std::size_t>(front), ' ');
    column.append(text);
    column.resize(static_cast<std::size_t>(width), ' ');
    return column;
}

std::string PadText(std::string_view text, int n) {
    if (n <= 0) return {};
    std::string padded(text.substr(0, static_cast<std::size_t>(n)));
    padded.resize(static_cast<std::size_t>(n), ' ');
    return padded;
}

std::string FormatInteger(int64_t value, int width) {
    std::array<char, 24> digits{};
    const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), value).ptr;
    return RightAligned(
        std::string_view(digits.data(), static_cast<std::size_t>(end - digits.data())), width);
}

std::string FormatFixed(double value, int width, int decimals) {
    decimals = std::max(decimals, 0);
    // A counter that summed to minus zero is still nothing sold.
    if (value == 0) value = 0;
    // The largest double in fixed notation has 309 digits before the point.
    std::array<char, 400> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value,
                                      std::chars_format::fixed, decimals);
    if (result.ec != std::errc{}) {
        std::string text(
            static_cast<std::size_t>(std::snprintf(nullptr, 0, "%.*f", decimals, value)), '\0');
        std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, value);
        return RightAligned(text, width);
    }
    return RightAligned(
        std::string_view(digits.data(), static_cast<std::size_t>(result.ptr - digits.data())),
        width);
}

double DecimalScale(int decimals) {
    double scale = 1;
    for (int n = 0; n < decimals; ++n)
        scale *= 10;
    return scale;
}

std::string FormatAmount(int width, double value, int amountDecimals) {
    const int decimals = std::max(amountDecimals, 0);
    // Whole minor units first, by the station's rule, then the decimal point
    // put in by digits: a division first would round the binary fraction,
    // and 2.5 minor units (0.025, just above it in binary) would show 0.03
    // where 12.5 (0.125, exact) shows 0.12.
    const double minor = RoundedWhole(value);
    const auto scale = PowerOfTen(decimals);
    if (!scale || !(std::fabs(minor) < 9.0e15))
        return FormatFixed(minor / DecimalScale(decimals), width, decimals);
    const auto units = static_cast<int64_t>(minor);
    const uint64_t magnitude =
        units < 0 ? 0 - static_cast<uint64_t>(units) : static_cast<uint64_t>(units);
    const auto unit = static_cast<uint64_t>(*scale);
    std::string text = std::to_string(magnitude / unit);
    if (decimals > 0) {
        const std::string fraction = std::to_string(magnitude % unit);
        text +=
            "." + std::string(static_cast<std::size_t>(decimals) - fraction.size(), '0') + fraction;
    }
    if (units < 0) text.insert(0, "-");
    return RightAligned(text, width);
}

std::string PlainAmount(double value, int amountDecimals) {
    return FormatAmount(0, value, amountDecimals);
}

std::string CutTo(std::string text, std::size_t length) {
    if (text.size() > length) text.resize(length);
    return text;
}
