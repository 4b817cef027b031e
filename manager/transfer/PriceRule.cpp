/*
 * Reads, applies and describes a bulk change of PRICE, and builds its preview over chosen rows.
 * Parse checks the typed amount and ending and holds a percentage in millionths. Apply turns one
 * old price into a new one in wide arithmetic, then rounds it with RoundToEnding. PlanReprice
 * scales the rule to the field's decimals, applies it to each visible row and records the row's
 * status with its reasons or its old and new bytes.
 */
#include "transfer/PriceRule.h"

#include "articles/ArticleTable.h"
#include "common/Rounding.h"
#include "transfer/ImportPlan.h"

namespace {

// 7.5 % is held as 7500000.
constexpr int PercentPlaces = 6;

// A decimal text as a whole number of 10^-places, exactly.
std::optional<int64_t> Decimal(const std::string& text, int places) {
    if (text.empty() || text.size() > 30) return std::nullopt;
    // Commas become dots, so "7,5" reads as 7.5. Only one leading sign, at most one dot and at
    // least one digit pass, so "+", "--5" and "1.2.3" are refused.
    std::string plain = text;
    for (char& c : plain)
        if (c == ',') c = '.';
    const std::size_t sign = plain.find_last_of("+-");
    if (plain.find_first_not_of("+-0123456789.") != std::string::npos ||
        (sign != std::string::npos && sign != 0) ||
        plain.find_first_of("0123456789") == std::string::npos)
        return std::nullopt;
    const std::size_t dot = plain.find('.');
    if (dot != std::string::npos && plain.find('.', dot + 1) != std::string::npos)
        return std::nullopt;
    if (dot != std::string::npos) {
        const std::string_view fraction = std::string_view(plain).substr(dot + 1);
        // A longer fraction is refused, not rounded, so Add and Set take whole amounts only.
        if (fraction.size() > static_cast<std::size_t>(places)) return std::nullopt;
    }
    return ReadScaled(plain, places);
}

// The unsigned magnitude lets INT64_MIN be negated. 7500000 at six places splits into "7" and
// "500000", and trailing zeros are dropped to give "7.5"; -2000000 gives "-2".
std::string DecimalText(int64_t scaled, int places) {
    const bool negative = scaled < 0;
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    const auto unit = static_cast<uint64_t>(*PowerOfTen(places));
    std::string text = std::to_string(magnitude / unit);
    std::string fraction = std::to_string(magnitude % unit);
    fraction = std::string(static_cast<std::size_t>(places) - fraction.size(), '0') + fraction;
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return (negative ? "-" : "") + text;
}

} // namespace

std::variant<PriceRule, std::string> PriceRule::Parse(Kind what, const std::string& amount,
                                                      const std::string& ending) {
    PriceRule rule;
    rule.What = what;
    const auto value = Decimal(amount, what == Kind::Percent ? PercentPlaces : 0);
    if (!value)
        return "\"" + amount + "\" is not " +
               (what == Kind::Percent ? "a percentage" : "a whole amount of the price's units");
    // -100 * 10^6 millionths is exactly -100 %, which would leave no price.
    if (what == Kind::Percent && *value <= -100 * *PowerOfTen(PercentPlaces))
        return "a change of " + amount + " % leaves no price";
    if (what == Kind::Set && *value < 0) return "a price cannot be set below 0";
    rule.Amount = *value;
    // At most six digits keeps RoundToEnding's step within 10^6.
    if (!ending.empty() &&
        (ending.size() > 6 || ending.find_first_not_of("0123456789") != std::string::npos))
        return "--round-to: \"" + ending + "\" is not 1 to 6 digits a price ends in";
    rule.Ending = ending;
    return rule;
}

// For price 1234 and ending "9": step 10, tail 9, base 123, middle 1239. The candidates 1229 and
// 1239 are both 5 away, and the tie goes to the larger, 1239.
int64_t RoundToEnding(int64_t price, const std::string& ending) {
    if (ending.empty()) return price;
    const int64_t step = *PowerOfTen(static_cast<int>(ending.size()));
    const int64_t tail = std::stoll(ending);
    // floor(price / step) * step + tail and its neighbours one step away.
    int64_t base = price / step;
    // Division truncates toward zero, so a negative price is moved down to the floor: -5 gives
    // base -1, not 0.
    if (price % step < 0) --base;
    const int64_t middle = base * step + tail;
    int64_t best = middle;
    for (int64_t candidate : {middle - step, middle + step}) {
        const int64_t distance = candidate > price ? candidate - price : price - candidate;
        const int64_t bestDistance = best > price ? best - price : price - best;
        if (distance < bestDistance || (distance == bestDistance && candidate > best))
            best = candidate;
    }
    // Price 3 with ending "9": -1 is nearest (4 away, against 6 for 9), so it is moved up a step
    // to 9.
    if (price >= 0 && best < 0) best += step;
    return best;
}

std::optional<int64_t> PriceRule::Apply(int64_t price) const {
    std::optional<int64_t> changed;
    switch (What) {
    case Kind::Percent: {
        // 1000 at +7.5 % is 1000 * 107500000 / 100000000 = 1075.
        const WideInt hundred = WideInt(100) * *PowerOfTen(PercentPlaces);
        changed = RoundedQuotient(WideInt(price) * (hundred + Amount), hundred);
        break;
    }
    case Kind::Add:
        // Dividing by 1 only sends the sum through the wide range check.
        changed = RoundedQuotient(WideInt(price) + Amount, 1);
        break;
    case Kind::Set:
        changed = Amount;
        break;
    }
    // A price of 0 is a free article (or one the operator has still to
    // price): an ending is for prices, and would sell it.
    if (!changed || Ending.empty() || *changed == 0) return changed;
    // Half the range leaves room for RoundToEnding's candidates a step either side.
    if (*changed > INT64_MAX / 2 || *changed < INT64_MIN / 2) return std::nullopt;
    return RoundToEnding(*changed, Ending);
}

std::string PriceRule::Describe() const {
    std::string text;
    switch (What) {
    case Kind::Percent:
        text = (Amount >= 0 ? "+" : "") + DecimalText(Amount, PercentPlaces) + " %";
        break;
    case Kind::Add:
        text = (Amount >= 0 ? "+" : "") + std::to_string(Amount);
        break;
    case Kind::Set:
        text = "= " + std::to_string(Amount);
        break;
    }
    if (!Ending.empty()) text += ", ending in " + Ending;
    return text;
}

ChangePlan PlanReprice(const ArticleTable& table, const std::vector<uint32_t>& records,
                       const PriceRule& rule, const std::string& condition) {
    ChangePlan plan;
    plan.What = "reprice";
    plan.Source = condition;
    const DbfFile& file = table.File();
    const DbfField& field = file.FieldAt(PriceField);
    for (uint32_t record : records) {
        if (!table.IsVisible(record)) continue;
        PlanRow row;
        row.Record = record;
        row.Code = std::string(table.Text(record, BarCodeField));
        // After starts as a copy of the whole record, so a changed row differs only in its price
        // bytes.
        row.Before = std::string(file.Record(record));
        row.After = row.Before;
        const std::string_view oldBytes = file.Field(record, PriceField);
        const auto old = ReadScaled(oldBytes, field.Decimals);
        const auto unit = PowerOfTen(field.Decimals);
        // The rule's amounts are whole units of the price; a field with
        // decimals holds them scaled.
        std::optional<int64_t> changed;
        if (old && unit) {
            PriceRule scaled = rule;
            // With 2 decimals, --add 20 becomes 2000 hundredths. A percentage is relative and
            // stays as it is.
            if (rule.What != PriceRule::Kind::Percent) scaled.Amount = rule.Amount * *unit;
            changed = scaled.Apply(*old);
        }
        const std::string oldText(TrimField(oldBytes));
        // Also reached when the stored price does not read, since Apply is then never called.
        if (!changed) {
            row.Status = PlanStatus::Refused;
            row.Reasons.push_back("the new price of " + oldText + " does not fit");
        } else if (old && *old >= 0 && *changed < 0) {
            row.Status = PlanStatus::Refused;
            row.Reasons.push_back("the price " + oldText + " would turn negative");
        } else if (FieldBytes bytes = EncodeScaled(field, *changed); !bytes.Fits()) {
            row.Status = PlanStatus::Refused;
            row.Reasons.push_back(field.Name + ": " + bytes.Refusal);
        } else if (*changed == *old) {
            row.Status = PlanStatus::Unchanged;
        } else {
            row.After.replace(static_cast<std::size_t>(field.Offset), bytes.Bytes.size(),
                              bytes.Bytes);
            row.Status = PlanStatus::Changed;
            row.Changes.push_back({field.Name, oldText, std::string(TrimField(bytes.Bytes))});
        }
        plan.Rows.push_back(std::move(row));
    }
    return plan;
}
