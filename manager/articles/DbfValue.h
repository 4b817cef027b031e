#pragma once

#include "articles/DbfHeader.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

// A value as the station hands it to a field: text for character and date
// fields, a number for numeric ones, a truth value for logical ones.
using DbfValue = std::variant<std::string, double, bool>;

// The field's text without the blanks (or the NULs some programs write) that pad it.
std::string_view TrimField(std::string_view text);

// Reads a numeric field; blanks (dBASE's empty value) and text that is not a
// number read as 0.
double ReadNumber(std::string_view fieldText);
// 'T', 't', 'Y' and 'y' are true; everything else, blank included, false.
bool ReadLogical(std::string_view fieldText);

// The bytes a field stores for a value, exactly the field's width long, or
// why the field cannot hold it.
struct FieldBytes {
    std::string Bytes;
    std::string Refusal;
    bool Fits() const { return Refusal.empty(); }
};

// Numbers are rounded to the field's decimals but never cut: a number whose
// digits do not fit, or text longer than the field, is refused rather than
// stored short.
FieldBytes EncodeField(const DbfField& field, const DbfValue& value);

// A numeric field's value in units of 10^-decimals: the field's decimal text
// read exactly, a place beyond them rounded by the station's rule. Blank and
// text that is not a number read as 0; nothing when the value does not fit
// 64 bits or the decimals are more than 18.
std::optional<int64_t> ReadScaled(std::string_view fieldText, int decimals);

// The bytes of a numeric field holding `scaled` units of 10^-decimals of the
// field, written out digit by digit; refused like EncodeField when they do
// not fit.
FieldBytes EncodeScaled(const DbfField& field, int64_t scaled);

// Shortest text that reads back as the same number ("1.5", "-2", "0.3333333333333333").
std::string NumberText(double value);
