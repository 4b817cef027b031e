#pragma once

#include "edit/FieldRule.h"

#include <cstdint>
#include <string>
#include <string_view>

struct EcrConfigImage;
struct EcrModel;

// The VAT rates as their editor shows them: one percentage per code, in
// hundredths of a percent.
namespace VatEdit {

inline constexpr int Rows = 9;
inline constexpr int Width = 9;

// A typed rate in hundredths, rounded half up; -1 for text that is not a
// number or is 32000 or more either way. Leading blanks are allowed.
int ConvertRate(std::string_view text);

// "20.00", " 4.00": two decimals in at least five characters.
std::string ShownRate(int16_t rate);

int LastCode(const EcrModel& model);

// Valid when the rate lies in 0.00 to 100.00 %; stored, with Modified, when
// it differs.
EditOutcome Commit(EcrConfigImage& image, int code, std::string_view text);

} // namespace VatEdit
