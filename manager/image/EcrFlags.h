#pragma once

#include "image/OneBasedArray.h"

// Registers are numbered 1 to 8 and register n always talks on link channel n.
inline constexpr int EcrCount = 8;

// One flag per register (on line, failed, selected ...), indexed 1..8.
using EcrFlags = OneBasedArray<bool, EcrCount>;

// Whether the flag of any register is set.
inline bool Any(const EcrFlags& flags) {
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        if (flags[ecr]) return true;
    return false;
}
