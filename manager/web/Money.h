#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Sums of the amounts the history gives as text ("12.50"): kept as minor
// units with the decimals they came with, so adding never rounds.
struct Money {
    int64_t Units = 0;
    int Decimals = 0;

    // "12.50" -> {1250, 2}; nothing for what is no amount.
    static std::optional<Money> Parse(const std::string& text);
    // Adds, widening the decimals to the larger of the two.
    Money& operator+=(const Money& other);
    std::string Text() const;
    // With at least `decimals` decimals: a sum of nothing as "0.00".
    std::string Text(int decimals) const;
    // For the charts' scale.
    double Value() const;
};
