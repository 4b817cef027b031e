#pragma once

#include <cstdint>
#include <optional>

// The station rounds money and quantities one way wherever it rounds: to the
// nearest, and a value exactly halfway between two to the even one (499.5
// gives 500, 301.5 gives 302, 12.5 gives 12, -2.5 gives -2). It rounds exact
// integers and ratios of them, never a binary fraction that only comes close
// to the decimal one (1.005 is 1.00499999999999989... as a double).

// Wide enough for a product of two 64-bit values.
__extension__ using WideInt = __int128;

// numerator ÷ denominator rounded so; nothing when the denominator is not
// positive or the result does not fit 64 bits.
std::optional<int64_t> RoundedQuotient(WideInt numerator, WideInt denominator);

// A figure that is already in the unit it is shown in (an accumulator of
// minor units), to a whole number of that unit, rounded so.
double RoundedWhole(double value);

// 10^exponent for 0 to 18; nothing beyond.
std::optional<int64_t> PowerOfTen(int exponent);
