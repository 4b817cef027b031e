#pragma once

#include "edit/FieldRule.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct EcrConfigImage;
struct EcrModel;

// The general options as their form shows them: most are bits of the 16-bit
// PrinterOptions word, some of which the model fixes (OptionMask).
namespace OptEdit {

// The serial speeds in the order the form offers them.
inline constexpr const char* BaudChoices[] = {"1200", "4800", "9600", "38400"};

// Bits of PrinterOptions shown as check boxes.
enum Bit : int {
    VatItems = 2,
    VatPrint = 3,
    TrailPrint = 6,
    TxPrint = 7,
    HeaderDouble1 = 8, // to HeaderDouble1 + 4 for header line 5
    TrailDouble = 13,
    TaxOpt = 14,
    AddOn = 15,
};

struct Choices {
    int baudIndex = 2;
    // Indexed by bit number; only the bits of Bit are meaningful.
    std::array<bool, 16> bits{};
    int headLineIndex = 0;
    bool discountEnabled = true;
    bool markupEnabled = true;
    bool displayTime = true;
};

// The box of bit n can be changed: the model leaves it free.
bool BitOffered(const EcrModel& model, int bit);
// OptionMask bits 4-5: the smallest header-line code the model has.
int HeaderBase(const EcrModel& model);
// The header-line counts offered, as digits: HeaderLineCount - 3 + base up to
// HeaderLineCount.
std::vector<std::string> HeaderChoices(const EcrModel& model);

// What the form shows; the tax option and add-on VAT always unticked.
Choices Shown(const EcrConfigImage& image);
uint16_t PrinterOptionsFrom(const Choices& choices, const EcrModel& model);

// Closing the form: the options word and the three inverted switches are
// stored where they differ (with Modified). True when something changed.
bool Close(EcrConfigImage& image, const Choices& choices);

enum NumberField : int { PresetDiscount = 1, PresetMarkup, EnabledCashiers };
FieldRule Rule(NumberField field);
std::string Shown(const EcrConfigImage& image, NumberField field);
EditOutcome Commit(EcrConfigImage& image, NumberField field, const std::string& text);

} // namespace OptEdit
