#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A quantity sold, held exactly: the quantity keyed on the register, a
// decimal kept in thousandths, or the value of an in-store code over the
// article's price. Amounts and figures are worked out from it in integers,
// each rounded once by the station's rule (common/Rounding.h).
class SaleQuantity {
  public:
    // One piece.
    SaleQuantity() = default;

    static SaleQuantity Whole(int64_t units) { return {units, 1}; }
    static SaleQuantity Thousandths(int64_t thousandths) { return {thousandths, 1000}; }
    // numerator ÷ denominator; a denominator that is not positive makes a
    // quantity that cannot be booked.
    static SaleQuantity Ratio(int64_t numerator, int64_t denominator) {
        return {numerator, denominator};
    }
    // The register's quantity keys: a sign, digits and one decimal point;
    // reading stops at the first other character and text with no number
    // is 0. Places beyond the third are rounded off; digits too many for any
    // table make a quantity that cannot be booked.
    static SaleQuantity Keyed(std::string_view text);
    // The nearest thousandth of a number given as a double (a test's 1.5).
    static SaleQuantity Nearest(double value);

    bool Valid() const { return denominator_ > 0; }
    int64_t Numerator() const { return numerator_; }
    int64_t Denominator() const { return denominator_; }
    // For texts and the journal; not a number when it is not valid.
    double Value() const;
    bool IsWhole() const { return Valid() && numerator_ % denominator_ == 0; }
    SaleQuantity Negated() const;
    // In units of 10^-decimals, rounded; nothing when it does not fit.
    std::optional<int64_t> Scaled(int decimals) const;

    // The same quantity, however it is written (2/1 and 2000/1000).
    bool operator==(const SaleQuantity& other) const;

  private:
    SaleQuantity(int64_t numerator, int64_t denominator)
        : numerator_(numerator), denominator_(denominator) {}

    int64_t numerator_ = 1;
    int64_t denominator_ = 1;
};
