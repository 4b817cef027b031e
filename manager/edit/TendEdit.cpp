/*
 * Edits the tender table of a configuration image: a description, a foreign-currency check box, an
 * exchange rate and a count of decimals per tender. Commit checks the tender number, the column
 * and the text against Rule. It then stores the column's value only where it differs, sets
 * Modified and records the before and after text for the audit. The rate is kept as a pair of
 * digits and decimals: ParseRate turns typed text into the pair, and ShownRate turns the pair back
 * into text.
 */
#include "edit/TendEdit.h"
#include "edit/ImageEditAudit.h"

#include "edit/StoreField.h"
#include "image/EcrConfigImage.h"

#include <algorithm>

namespace TendEdit {

namespace {

// The digits of a rate, with the point taken out, may be at most eight nines.
constexpr int64_t kLargestRate = 99999999;
// The register keeps the rate's decimals in three bits.
constexpr size_t kMostRateDecimals = 7;

} // namespace

std::optional<ExchangeRate> ParseRate(std::string_view text) {
    if (text.size() > RateWidth) return std::nullopt;
    std::string digits(text);
    size_t decimals = 0;
    if (const size_t point = text.find('.'); point != std::string_view::npos) {
        // Every character after the point counts as a decimal: "1.250" gives digits "1250" and 3
        // decimals.
        decimals = text.size() - point - 1;
        digits = std::string(text.substr(0, point)) + std::string(text.substr(point + 1));
    }
    const auto number = WholeNumber(digits);
    // A rate of zero is refused, so "0.00" fails even though it parses.
    if (!number || *number < 1 || *number > kLargestRate || decimals > kMostRateDecimals)
        return std::nullopt;
    return ExchangeRate{static_cast<uint32_t>(*number), static_cast<uint8_t>(decimals)};
}

std::string ShownRate(uint32_t digits, uint8_t decimals) {
    std::string text = std::to_string(digits);
    if (decimals == 0) return text;
    // Pads with zeros so that one digit stays before the point. Digits 5 with 3 decimals become
    // "0005", then "0.005".
    if (text.size() < decimals + 1u) text.insert(0, decimals + 1u - text.size(), '0');
    text.insert(text.size() - decimals, ".");
    return text;
}

int LastTender(const EcrModel& model) {
    return std::clamp(model.CurrencyCount, 0, EcrLimits::MaxTenders);
}

FieldRule Rule(int column) {
    switch (column) {
    case Description:
        return {FieldKind::Text, EcrLimits::DescrLen};
    case Foreign:
        return {FieldKind::Check, 1};
    case Rate:
        return {FieldKind::Text, RateWidth};
    default:
        // The Decimals column: one digit from 0 to 3.
        return {FieldKind::Number, 1, 0, 3};
    }
}

std::string Shown(const EcrConfigImage& image, int tender, int column) {
    const Tender& t = image.Tenders[tender];
    switch (column) {
    case Description:
        return t.Descr;
    case Foreign:
        return t.ForeignCurrency ? "1" : "0";
    case Rate:
        return ShownRate(t.ExchangeRate, t.RateDecimals);
    default:
        return std::to_string(t.Decimals);
    }
}

EditOutcome Commit(EcrConfigImage& image, int tender, int column, std::string_view text) {
    if (tender < 1 || tender > LastTender(image.Model) || column < 1 || column > Columns)
        return EditOutcome::Invalid;
    const FieldRule rule = Rule(column);
    if (!FieldAccepts(rule, text)) return EditOutcome::Invalid;
    Tender& t = image.Tenders[tender];
    const std::string before = Shown(image, tender, column);
    bool changed = false;
    switch (column) {
    case Description:
        changed = StoreText(t.Descr, text, rule.width);
        break;
    case Foreign:
        changed = StoreNumber(t.ForeignCurrency, *WholeNumber(text));
        break;
    case Rate: {
        const auto rate = ParseRate(text);
        // Rule treats the rate as plain text, so ParseRate is the only check of its value here.
        if (!rate) return EditOutcome::Invalid;
        // Same value, other pair ("0.50" and "0.500"): the pair is what is kept.
        if (ExchangeRate{t.ExchangeRate, t.RateDecimals} != *rate) {
            t.ExchangeRate = rate->digits;
            t.RateDecimals = rate->decimals;
            changed = true;
        }
        break;
    }
    default:
        changed = StoreNumber(t.Decimals, *WholeNumber(text));
        break;
    }
    // A retyped value leaves Modified and the audit untouched.
    if (!changed) return EditOutcome::Unchanged;
    image.Modified = true;
    static constexpr const char* Names[] = {"", "Description", "Foreign", "Rate", "Decimals"};
    RecordImageEdit("Tender " + std::to_string(tender), Names[column], before,
                    Shown(image, tender, column));
    return EditOutcome::Stored;
}

} // namespace TendEdit
