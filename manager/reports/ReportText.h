#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The column texts every report is made of. Widths are in characters of the
// station's 8-bit text; a number that does not fit its width is written whole
// and pushes the rest of the line to the right.

// Exactly `width` characters: 'L' puts `margin` blanks in front (fewer when
// the text would not fit), 'R' leaves `margin` blanks after the text, 'C'
// centres it with the odd blank on the right. A text longer than the width is
// cut to it.
std::string FormatColumn(std::string_view text, int width, int margin, char align);

// The first `n` characters of `text`, filled with blanks to exactly `n`.
std::string PadText(std::string_view text, int n);

// An integer right-aligned in `width` characters.
std::string FormatInteger(int64_t value, int width);

// Fixed notation with `decimals` decimals and "." as decimal point,
// right-aligned in `width` characters.
std::string FormatFixed(double value, int width, int decimals);

// An amount in minor units as value / 10^amountDecimals with amountDecimals
// decimals, right-aligned in `width` characters; a fraction of a minor unit
// is rounded by the station's rule (common/Rounding.h).
std::string FormatAmount(int width, double value, int amountDecimals);

// The same figures with no alignment, for files read by other programs.
inline std::string PlainFixed(double value, int decimals) {
    return FormatFixed(value, 0, decimals);
}
std::string PlainAmount(double value, int amountDecimals);

// The first `length` characters of `text`: the zeroing records keep the
// password part short enough for the rest of the record to fit.
std::string CutTo(std::string text, std::size_t length);

// 10^decimals, for turning minor units into the unit the figure is shown in.
double DecimalScale(int decimals);
