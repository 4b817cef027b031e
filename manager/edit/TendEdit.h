#pragma once

#include "edit/FieldRule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct EcrConfigImage;
struct EcrModel;

// The tenders (foreign currencies) as their editor shows them.
namespace TendEdit {

enum Column : int { Description = 1, Foreign = 2, Rate = 3, Decimals = 4 };
inline constexpr int Columns = 4;
inline constexpr int Rows = 8;
inline constexpr int RateWidth = 9;

struct ExchangeRate {
    uint32_t digits = 0;
    uint8_t decimals = 0;
    bool operator==(const ExchangeRate&) const = default;
};

// "1.25" is digits 125 with 2 decimals, ".5" is 5 with 1. The digits must be
// 1 to 99999999 and the decimals fit the register's three bits (0 to 7).
std::optional<ExchangeRate> ParseRate(std::string_view text);
// The rate with exactly its decimals: 125 and 2 show as "1.25".
std::string ShownRate(uint32_t digits, uint8_t decimals);

int LastTender(const EcrModel& model);

FieldRule Rule(int column);
std::string Shown(const EcrConfigImage& image, int tender, int column);

// Checks and, where it differs, stores a field of tender `tender` (Modified
// set). Check box and decimals pass their digit: "0"/"1", "0" to "3".
EditOutcome Commit(EcrConfigImage& image, int tender, int column, std::string_view text);

} // namespace TendEdit
