#include "edit/EcrTypeEdit.h"

#include "image/EcrModel.h"

#include <algorithm>
#include <iterator>

namespace EcrTypeEdit {

FieldRule Rule(int field) {
    switch (field) {
    case DepNo:
        return {FieldKind::Number, 2, 2, EcrLimits::MaxDepartments};
    case PluNo:
        return {FieldKind::Number, 4, 10, EcrLimits::MaxPlus};
    case VatNo:
        return {FieldKind::Number, 1, 1, EcrLimits::MaxVatRates};
    default:
        // Shown as the count plus one; 0 and 1 both mean no foreign currency.
        return {FieldKind::Number, 1, 0, EcrLimits::MaxTenders};
    }
}

Entry Shown(const EcrModel& model, bool totalKeyM) {
    Entry entry;
    entry.depNo = std::to_string(model.DeptCount);
    entry.pluNo = std::to_string(model.PluCount);
    entry.vatNo = std::to_string(model.VatCount);
    entry.currNo = model.CurrencyCount >= 1 ? std::to_string(model.CurrencyCount + 1) : "0";
    entry.entryLimit = model.EntryLimitEnabled;
    entry.barCode = model.BarCodeEnabled;
    entry.currencies = model.CurrenciesEnabled;
    entry.totalKeyM = totalKeyM;
    const auto* found = std::find(std::begin(LineLens), std::end(LineLens), model.LineLen);
    entry.lineLenIndex =
        found == std::end(LineLens) ? -1 : static_cast<int>(found - std::begin(LineLens));
    return entry;
}

int CashierNameLenFor(int lineLen) {
    return lineLen - (lineLen % 2 ? 3 : 4);
}

Outcome Commit(EcrModel& model, const Entry& entry) {
    const EcrModel before = model;
    // What the form showed for this model: a choice or a count that still
    // reads the same was not touched, and the model keeps what a type read
    // put there even where the form cannot show it (a line width of its own,
    // the cashier name width the dump records use, the total key).
    const Entry shown = Shown(model, entry.totalKeyM);
    Outcome outcome;
    const std::string* texts[] = {&entry.depNo, &entry.pluNo, &entry.vatNo, &entry.currNo};
    const std::string* shownTexts[] = {&shown.depNo, &shown.pluNo, &shown.vatNo, &shown.currNo};
    int64_t numbers[Fields] = {};
    bool stored[Fields] = {};
    for (int field = DepNo; field <= CurrNo; ++field) {
        const std::string& text = *texts[field - 1];
        if (!FieldAccepts(Rule(field), text)) {
            outcome.invalid.push_back(static_cast<Field>(field));
            continue;
        }
        numbers[field - 1] = *WholeNumber(text);
        stored[field - 1] = text != *shownTexts[field - 1];
    }
    if (stored[DepNo - 1]) model.DeptCount = static_cast<int32_t>(numbers[DepNo - 1]);
    if (stored[PluNo - 1]) model.PluCount = static_cast<int32_t>(numbers[PluNo - 1]);
    if (stored[VatNo - 1]) model.VatCount = static_cast<uint8_t>(numbers[VatNo - 1]);
    if (stored[CurrNo - 1]) {
        model.CurrencyCount = static_cast<int32_t>(numbers[CurrNo - 1] - 1);
        if (model.CurrencyCount < 1) {
            model.CurrencyCount = 0;
            model.CurrenciesEnabled = false;
            model.TotalKey = entry.totalKeyM ? 'm' : 'X';
        } else {
            model.CurrenciesEnabled = entry.currencies;
            if (model.CurrencyCount >= 3) model.TotalKey = 'm';
        }
    } else if (entry.currencies != shown.currencies) {
        model.CurrenciesEnabled = model.CurrencyCount >= 1 && entry.currencies;
    }
    if (entry.barCode != shown.barCode) model.BarCodeEnabled = entry.barCode;
    if (entry.entryLimit != shown.entryLimit) model.EntryLimitEnabled = entry.entryLimit;
    if (entry.lineLenIndex >= 0 && entry.lineLenIndex != shown.lineLenIndex) {
        model.LineLen = LineLens[std::min(entry.lineLenIndex, 3)];
        model.CashierNameLen = CashierNameLenFor(model.LineLen);
    }
    outcome.changed = !(model == before);
    return outcome;
}

} // namespace EcrTypeEdit
