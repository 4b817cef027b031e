/*
 * Converts between the bytes that dBASE fields store and the station's values. Reading trims
 * blanks and NULs and parses numbers either through doubles or, in ReadScaled, exactly through
 * scaled integers. Writing yields exactly the field's width, or a refusal that names the field's
 * shape; a value is never stored shortened. EncodeField picks the encoding by field type: numbers
 * are rounded by printf to the field's decimals, and text is left-aligned. EncodeScaled writes
 * integer units out digit by digit.
 */
#include "articles/DbfValue.h"

#include "common/Rounding.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using Encoded = FieldBytes;

Encoded Refused(std::string why) {
    return {{}, std::move(why)};
}
Encoded Stored(std::string bytes) {
    return {std::move(bytes), {}};
}

// A field PRICE of type N, width 8 and 2 decimals gives "PRICE (N8.2)"; with no decimals, the part
// after the point is left out.
std::string Shape(const DbfField& field) {
    std::string shape = field.Name + " (" + field.Type + std::to_string(field.Width);
    if (field.Decimals > 0) shape += "." + std::to_string(field.Decimals);
    return shape + ")";
}

Encoded EncodeNumber(const DbfField& field, double value) {
    if (!std::isfinite(value))
        return Refused("a number that is not finite cannot go into " + Shape(field));
    char text[400];
    int length = std::snprintf(text, sizeof text, "%.*f", field.Decimals, value);
    // A value that rounds to zero is stored without a sign.
    if (length > 0 && text[0] == '-' && std::strtod(text, nullptr) == 0.0)
        length = std::snprintf(text, sizeof text, "%.*f", field.Decimals, 0.0);
    // Numbers are right-aligned with blanks: 3.5 in N6.2 prints "3.50" and gets two leading
    // blanks.
    if (length < 0 || length > field.Width)
        return Refused(NumberText(value) + " does not fit field " + Shape(field));
    return Stored(std::string(static_cast<std::size_t>(field.Width - length), ' ') +
                  std::string(text, static_cast<std::size_t>(length)));
}

Encoded EncodeText(const DbfField& field, const std::string& text) {
    // Length is counted in bytes; text that fits is left-aligned and padded with trailing blanks.
    if (text.size() > static_cast<std::size_t>(field.Width))
        return Refused("\"" + text + "\" is longer than field " + Shape(field));
    return Stored(text + std::string(static_cast<std::size_t>(field.Width) - text.size(), ' '));
}

bool IsDate(const std::string& text) {
    // Only the eight digits are checked; month and day are not tested for range.
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

std::string_view TrimField(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\0'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0'))
        text.remove_suffix(1);
    return text;
}

double ReadNumber(std::string_view fieldText) {
    std::string_view text = TrimField(fieldText);
    // from_chars takes no leading plus, so it is dropped here; empty text fails to parse and reads
    // 0.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    // A number followed by other text still yields its leading part, so "12x" reads 12; infinities
    // and NaN read 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || !std::isfinite(value)) return 0.0;
    (void)end;
    return value;
}

bool ReadLogical(std::string_view fieldText) {
    const std::string_view text = TrimField(fieldText);
    if (text.empty()) return false;
    const char c = text.front();
    return c == 'T' || c == 't' || c == 'Y' || c == 'y';
}

FieldBytes EncodeField(const DbfField& field, const DbfValue& value) {
    switch (field.Type) {
    case 'N':
    case 'F':
        if (const double* number = std::get_if<double>(&value)) return EncodeNumber(field, *number);
        return Refused("field " + Shape(field) + " takes a number");
    case 'L':
        if (const bool* truth = std::get_if<bool>(&value))
            return Stored(std::string(*truth ? "T" : "F") +
                          std::string(static_cast<std::size_t>(field.Width - 1), ' '));
        return Refused("field " + Shape(field) + " takes true or false");
    case 'D':
        // An empty string is accepted and stores a blank date.
        if (const std::string* text = std::get_if<std::string>(&value);
            text && (text->empty() || IsDate(*text)))
            return EncodeText(field, *text);
        return Refused("field " + Shape(field) + " takes a date as YYYYMMDD");
    case 'C':
        if (const std::string* text = std::get_if<std::string>(&value))
            return EncodeText(field, *text);
        // A number into a character field (a LINK of 0) goes in as its text.
        if (const double* number = std::get_if<double>(&value))
            return EncodeText(field, NumberText(*number));
        return Refused("field " + Shape(field) + " takes text");
    default:
        return Refused("the station does not write fields of type " + std::string(1, field.Type) +
                       " like " + Shape(field));
    }
}

std::optional<int64_t> ReadScaled(std::string_view fieldText, int decimals) {
    const auto scale = PowerOfTen(decimals);
    // Without a power of ten for the decimals, there is no result.
    if (!scale) return std::nullopt;
    std::string_view text = TrimField(fieldText);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // The digits as one integer, and how many of them follow the point.
    WideInt digits = 0;
    int places = 0;
    bool point = false;
    // Text that is empty after the sign, blank included, is not plain and so reads 0 through
    // ReadNumber.
    bool plain = !text.empty();
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9' && digits < (WideInt(1) << 64)) {
            digits = digits * 10 + (c - '0');
            if (point) ++places;
        } else {
            plain = false;
            break;
        }
    }
    if (!plain) {
        // Another program's way of writing a number (an exponent): as the
        // station reads it anywhere else.
        const double value = ReadNumber(fieldText) * static_cast<double>(*scale);
        // At 9e18 or beyond, the product may not fit in int64, so nothing is returned.
        if (!(std::fabs(value) < 9.0e18)) return std::nullopt;
        return static_cast<int64_t>(RoundedWhole(value));
    }
    // The sign goes on before rounding, so the rounding sees the signed value.
    if (negative) digits = -digits;
    if (places <= decimals) {
        // "12.5" with 2 decimals: digits 125 and places 1, times 10, give exactly 1250.
        const WideInt scaled = digits * *PowerOfTen(decimals - places);
        return RoundedQuotient(scaled, 1);
    }
    // "1.235" with 2 decimals: digits 1235 and places 3 are divided by 10 with the station's
    // rounding.
    const auto divisor = PowerOfTen(places - decimals);
    if (!divisor) return std::nullopt;
    return RoundedQuotient(digits, *divisor);
}

FieldBytes EncodeScaled(const DbfField& field, int64_t scaled) {
    const auto scale = PowerOfTen(field.Decimals);
    if (!scale) return Refused("the station does not write numbers of " + Shape(field));
    const uint64_t magnitude =
        scaled < 0 ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    const uint64_t unit = static_cast<uint64_t>(*scale);
    std::string text = std::to_string(magnitude / unit);
    if (field.Decimals > 0) {
        // The fraction is zero-padded on the left to the decimals: -1205 at 2 decimals gives "12"
        // and "05", then "-12.05".
        const std::string fraction = std::to_string(magnitude % unit);
        text += "." + std::string(static_cast<std::size_t>(field.Decimals) - fraction.size(), '0') +
                fraction;
    }
    if (scaled < 0) text.insert(0, "-");
    if (text.size() > static_cast<std::size_t>(field.Width))
        return Refused(text + " does not fit field " + Shape(field));
    return Stored(std::string(static_cast<std::size_t>(field.Width) - text.size(), ' ') + text);
}

std::string NumberText(double value) {
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc()) return "?";
    return std::string(text, end);
}
