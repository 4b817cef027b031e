#include "articles/SaleQuantity.h"

#include "common/Rounding.h"

#include <cmath>
#include <limits>

namespace {

constexpr int KeptPlaces = 3;
constexpr int64_t MostThousandths = std::numeric_limits<int64_t>::max() / 10;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

SaleQuantity SaleQuantity::Keyed(std::string_view text) {
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    // The digits as an integer of thousandths; one place more is kept while
    // reading, and every place after it only tells whether anything follows
    // a half.
    WideInt tenThousandths = 0;
    bool pastPoint = false;
    bool beyond = false;
    int places = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '.' && !pastPoint) {
            pastPoint = true;
            continue;
        }
        if (!IsDigit(c)) break;
        if (pastPoint && places == KeptPlaces + 1) {
            beyond = beyond || c != '0';
            continue;
        }
        tenThousandths = tenThousandths * 10 + (c - '0');
        if (tenThousandths > WideInt(MostThousandths) * 10) return Ratio(0, 0);
        if (pastPoint) ++places;
    }
    for (; places < KeptPlaces + 1; ++places)
        tenThousandths *= 10;
    // A fourth place of 5 with nothing after it is a half; with more after
    // it, more than a half.
    WideInt rounded = tenThousandths * 2 + (beyond ? 1 : 0);
    const auto thousandths = RoundedQuotient(rounded, 20);
    if (!thousandths || *thousandths > MostThousandths) return Ratio(0, 0);
    return Thousandths(negative ? -*thousandths : *thousandths);
}

SaleQuantity SaleQuantity::Nearest(double value) {
    const double thousandths = RoundedWhole(value * 1000.0);
    if (!(std::fabs(thousandths) <= static_cast<double>(MostThousandths))) return Ratio(0, 0);
    return Thousandths(static_cast<int64_t>(thousandths));
}

double SaleQuantity::Value() const {
    if (!Valid()) return std::numeric_limits<double>::quiet_NaN();
    // A division of the two exact integers gives the double nearest to the
    // quantity, so that 1.005 reads back as the 1.005 that was keyed.
    return static_cast<double>(numerator_) / static_cast<double>(denominator_);
}

SaleQuantity SaleQuantity::Negated() const {
    if (numerator_ == std::numeric_limits<int64_t>::min()) return Ratio(0, 0);
    return {-numerator_, denominator_};
}

std::optional<int64_t> SaleQuantity::Scaled(int decimals) const {
    const auto scale = PowerOfTen(decimals);
    if (!Valid() || !scale) return std::nullopt;
    return RoundedQuotient(WideInt(numerator_) * *scale, denominator_);
}

bool SaleQuantity::operator==(const SaleQuantity& other) const {
    if (!Valid() || !other.Valid()) return !Valid() && !other.Valid();
    return WideInt(numerator_) * other.denominator_ == WideInt(other.numerator_) * denominator_;
}
