#include "common/Rounding.h"

#include <cmath>
#include <limits>

std::optional<int64_t> RoundedQuotient(WideInt numerator, WideInt denominator) {
    if (denominator <= 0) return std::nullopt;
    const bool negative = numerator < 0;
    // The magnitude of the most negative 128-bit value does not arise: the
    // products rounded here are of two 64-bit values.
    const WideInt magnitude = negative ? -numerator : numerator;
    WideInt quotient = magnitude / denominator;
    const WideInt twiceRest = (magnitude % denominator) * 2;
    if (twiceRest > denominator || (twiceRest == denominator && quotient % 2 != 0)) ++quotient;
    if (quotient > std::numeric_limits<int64_t>::max()) return std::nullopt;
    return static_cast<int64_t>(negative ? -quotient : quotient);
}

double RoundedWhole(double value) {
    // Halves of a whole unit are exact in binary, so the rounding of the
    // default mode (to nearest, ties to even) is the station's rule here.
    return std::nearbyint(value);
}

std::optional<int64_t> PowerOfTen(int exponent) {
    if (exponent < 0 || exponent > 18) return std::nullopt;
    int64_t power = 1;
    for (int n = 0; n < exponent; ++n)
        power *= 10;
    return power;
}
