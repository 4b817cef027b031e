#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class ArticleTable;
struct ChangePlan;

// A change of PRICE for many rows at once, and the ending the new prices
// are rounded to.
struct PriceRule {
    enum class Kind { Percent, Add, Set };
    Kind What = Kind::Percent;
    // Percent: millionths of a per cent; Add and Set: units of the PRICE
    // field (its minor units).
    int64_t Amount = 0;
    // Digits the new price ends in ("9", "99", "50"), or empty.
    std::string Ending;

    // "--percent 7.5", "--add -20", "--set 199", "--round-to 9" as typed;
    // the reason when one does not read.
    static std::variant<PriceRule, std::string> Parse(Kind what, const std::string& amount,
                                                      const std::string& ending);
    // The new price for an old one, or nothing when it does not fit 64 bits.
    std::optional<int64_t> Apply(int64_t price) const;
    // "+7.5 %", "+20", "= 199", with ", ending in 9".
    std::string Describe() const;
};

// The nearest number ending in `ending` (a halfway one goes up), never below
// zero for a price that was not.
int64_t RoundToEnding(int64_t price, const std::string& ending);

// The preview of a price change over the given rows (a filter's): old ->
// new PRICE for each; a price that would not fit the field, or would turn
// negative, refused.
ChangePlan PlanReprice(const ArticleTable& table, const std::vector<uint32_t>& records,
                       const PriceRule& rule, const std::string& condition);
