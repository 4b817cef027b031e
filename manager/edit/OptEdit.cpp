/*
 * Converts the options form's choices to and from the image's option fields. Shown unpacks
 * PrinterOptions and the three off flags into Choices. PrinterOptionsFrom packs Choices back into
 * one word, and Close stores that word and the flags, auditing each change. The model's OptionMask
 * decides which bits are offered and where the header line choices start. The three number fields
 * go through Rule, Shown and Commit like the other editors.
 */
#include "edit/OptEdit.h"
#include "edit/ImageEditAudit.h"

#include "edit/StoreField.h"
#include "image/EcrConfigImage.h"

#include <algorithm>

namespace OptEdit {

namespace {

// Bits 0-1 of the word against the form's order of speeds.
constexpr int kCodeOfIndex[] = {3, 1, 0, 2};
// The two tables are inverses: index 0 is code 3, and code 3 is index 0.
constexpr int kIndexOfCode[] = {2, 1, 3, 0};
constexpr int kBoxBits[] = {VatItems, VatPrint, TrailPrint, TxPrint, 8, 9, 10, 11, 12, TrailDouble};

} // namespace

// A set bit in OptionMask withholds the option; a clear one offers it.
bool BitOffered(const EcrModel& model, int bit) {
    return (model.OptionMask & (1u << bit)) == 0;
}

int HeaderBase(const EcrModel& model) {
    return (model.OptionMask >> 4) & 3;
}

std::vector<std::string> HeaderChoices(const EcrModel& model) {
    std::vector<std::string> choices;
    const int h = model.HeaderLineCount;
    // Choices run from h - 3 + base to h, so base 0 gives four and base 3 gives one: with 6 header
    // lines and base 1, "4", "5", "6".
    for (int n = h - 3 + HeaderBase(model); n <= h; ++n)
        choices.push_back(std::to_string(n));
    return choices;
}

Choices Shown(const EcrConfigImage& image) {
    const uint16_t word = image.Options.PrinterOptions;
    Choices choices;
    choices.baudIndex = kIndexOfCode[word & 3];
    for (int bit : kBoxBits)
        choices.bits[static_cast<size_t>(bit)] = (word >> bit) & 1;
    const int count = static_cast<int>(HeaderChoices(image.Model).size());
    // Bits 4-5 of the word less the base, clamped into the list: with base 1, code 3 is index 2.
    choices.headLineIndex =
        std::clamp(((word >> 4) & 3) - HeaderBase(image.Model), 0, std::max(0, count - 1));
    // Each flag stores 0 for enabled.
    choices.discountEnabled = image.Options.DiscountOff == 0;
    choices.markupEnabled = image.Options.MarkupOff == 0;
    choices.displayTime = image.Options.IdleTimeOff == 0;
    return choices;
}

uint16_t PrinterOptionsFrom(const Choices& choices, const EcrModel& model) {
    // Only the speed, header, box, TaxOpt and AddOn bits are set; every other bit of the word
    // comes out zero.
    unsigned word = static_cast<unsigned>(kCodeOfIndex[std::clamp(choices.baudIndex, 0, 3)]);
    // The header code has two bits and must not spill into the next option.
    word |= static_cast<unsigned>((choices.headLineIndex + HeaderBase(model)) & 3) << 4;
    for (int bit : kBoxBits)
        if (choices.bits[static_cast<size_t>(bit)]) word |= 1u << bit;
    for (int bit : {TaxOpt, AddOn})
        if (choices.bits[static_cast<size_t>(bit)]) word |= 1u << bit;
    return static_cast<uint16_t>(word);
}

bool Close(EcrConfigImage& image, const Choices& choices) {
    EcrOptions& options = image.Options;
    bool changed = false;
    // Records the field only when StoreNumber reports a change, with its text before and after.
    const auto store = [&](const char* name, auto& stored, int64_t value) {
        const std::string before = std::to_string(stored);
        if (!StoreNumber(stored, value)) return;
        changed = true;
        RecordImageEdit("Options", name, before, std::to_string(stored));
    };
    // All four are tried; Modified is set once at the end if any of them changed.
    store("Printer options", options.PrinterOptions, PrinterOptionsFrom(choices, image.Model));
    store("Discount off", options.DiscountOff, choices.discountEnabled ? 0 : 1);
    store("Markup off", options.MarkupOff, choices.markupEnabled ? 0 : 1);
    store("Idle time off", options.IdleTimeOff, choices.displayTime ? 0 : 1);
    if (changed) image.Modified = true;
    return changed;
}

FieldRule Rule(NumberField field) {
    if (field == EnabledCashiers) return {FieldKind::Number, 2, 1, EcrLimits::MaxCashiers};
    return {FieldKind::Number, 2, 0, 99};
}

std::string Shown(const EcrConfigImage& image, NumberField field) {
    switch (field) {
    case PresetDiscount:
        return std::to_string(image.Options.PresetDiscount);
    case PresetMarkup:
        return std::to_string(image.Options.PresetMarkup);
    default:
        return std::to_string(image.EnabledCashiers);
    }
}

EditOutcome Commit(EcrConfigImage& image, NumberField field, const std::string& text) {
    if (!FieldAccepts(Rule(field), text)) return EditOutcome::Invalid;
    // Passing the rule guarantees that WholeNumber converts, so the dereference has a value.
    const int64_t number = *WholeNumber(text);
    const std::string before = Shown(image, field);
    bool changed = false;
    switch (field) {
    case PresetDiscount:
        changed = StoreNumber(image.Options.PresetDiscount, number);
        break;
    case PresetMarkup:
        changed = StoreNumber(image.Options.PresetMarkup, number);
        break;
    default:
        changed = StoreNumber(image.EnabledCashiers, number);
        break;
    }
    if (!changed) return EditOutcome::Unchanged;
    image.Modified = true;
    static constexpr const char* Names[] = {"Preset discount", "Preset markup", "Enabled cashiers"};
    // Same mapping as Shown's switch: anything other than the two presets is the cashier count.
    const char* name = field == PresetDiscount ? Names[0]
                       : field == PresetMarkup ? Names[1]
                                               : Names[2];
    RecordImageEdit("Options", name, before, Shown(image, field));
    return EditOutcome::Stored;
}

} // namespace OptEdit
