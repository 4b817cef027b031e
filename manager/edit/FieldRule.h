#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// What a field of an editing form accepts. The forms build their edits from
// these (width, check box or not) and send every typed text back through the
// same rule, so what the widget lets through and what the image takes never
// drift apart.
enum class FieldKind {
    Text,   // any characters the registers print, up to the width
    Digits, // '0' to '9' only, possibly none, up to the width
    Number, // a whole integer within [min, max]
    Check,  // "0" or "1"
};

struct FieldRule {
    FieldKind kind = FieldKind::Text;
    int width = 0; // characters the edit takes
    int64_t min = 0;
    int64_t max = 0;
};

// What became of a field the operator left.
enum class EditOutcome {
    Invalid,   // "Wrong data": the image is untouched
    Unchanged, // valid, and the image already held it
    Stored,    // valid and written; the image is marked Modified
};

// The text as a whole integer: an optional sign and decimal digits, nothing
// else (no blanks, no "12a"); empty when it does not convert or would not
// fit in 64 bits.
std::optional<int64_t> WholeNumber(std::string_view text);

// Whether text passes rule (width, kind, range).
bool FieldAccepts(const FieldRule& rule, std::string_view text);

// The largest number of `digits` decimal digits.
constexpr int64_t LargestOfDigits(int digits) {
    int64_t n = 0;
    for (int i = 0; i < digits; ++i)
        n = n * 10 + 9;
    return n;
}
