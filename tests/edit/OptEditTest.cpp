// The general options: the bits of PrinterOptions behind the boxes and
// choices, what the model fixes, and the numbers.
#include "edit/OptEdit.h"

#include "image/EcrConfigImage.h"

#include <gtest/gtest.h>

namespace {

using namespace OptEdit;

class OptEditRules : public ::testing::Test {
  protected:
    void SetUp() override { image.Model.HeaderLineCount = 5; }
    EcrConfigImage image;
};

TEST_F(OptEditRules, BaudCodesAgainstTheChoices) {
    struct Case {
        uint16_t code;
        const char* shown;
    };
    // The two low bits hold the baud code, and the codes are not in speed order. Each case is read
    // into the choices and then rebuilt, and the low two bits must give back the same code.
    const Case cases[] = {{0, "9600"}, {1, "4800"}, {2, "38400"}, {3, "1200"}};
    for (const Case& c : cases) {
        image.Options.PrinterOptions = c.code;
        Choices choices = Shown(image);
        EXPECT_STREQ(BaudChoices[choices.baudIndex], c.shown);
        EXPECT_EQ(PrinterOptionsFrom(choices, image.Model) & 3, c.code) << c.shown;
    }
    image.Options.PrinterOptions = 2;
    Choices choices = Shown(image);
    // List index and code differ: index 0, "1200", is stored as code 3.
    choices.baudIndex = 0; // "1200"
    // Close returns true and sets Modified only when the options word changes.
    EXPECT_TRUE(Close(image, choices));
    EXPECT_EQ(image.Options.PrinterOptions & 3, 3);
    EXPECT_TRUE(image.Modified);
}

TEST_F(OptEditRules, HeaderChoicesFollowTheModelsBase) {
    EXPECT_EQ(HeaderChoices(image.Model), (std::vector<std::string>{"2", "3", "4", "5"}));
    // Bit 4 of the option mask makes the base 1, which drops "2". Bits 4 and 5 then hold code 3,
    // shown as "5" at index 3 − 1 = 2, and index 0, "3", is stored as code 1.
    image.Model.OptionMask = 1 << 4; // base 1
    EXPECT_EQ(HeaderChoices(image.Model), (std::vector<std::string>{"3", "4", "5"}));
    image.Options.PrinterOptions = 3 << 4;
    Choices choices = Shown(image);
    EXPECT_EQ(choices.headLineIndex, 2) << "code 3 is \"5\"";
    choices.headLineIndex = 0; // "3"
    Close(image, choices);
    EXPECT_EQ((image.Options.PrinterOptions >> 4) & 3, 1);
}

TEST_F(OptEditRules, MaskedBitsAreNotOfferedButKeepTheirState) {
    // A masked bit is not offered, but closing leaves it as it was; with nothing changed, Close
    // returns false.
    image.Model.OptionMask = 1 << 8;
    image.Options.PrinterOptions = (1 << 8) | (1 << 6);
    EXPECT_FALSE(BitOffered(image.Model, HeaderDouble1));
    EXPECT_TRUE(BitOffered(image.Model, TrailPrint));
    EXPECT_FALSE(Close(image, Shown(image)));
    EXPECT_EQ(image.Options.PrinterOptions, (1 << 8) | (1 << 6));
    EXPECT_FALSE(image.Modified);
}

TEST_F(OptEditRules, ClosingUntouchedClearsOnlyTaxAndAddOn) {
    struct Case {
        uint16_t word;
        bool changes;
    };
    // Closing clears only bits 14 and 15. So 0x1FF2, which has neither, stays the same, while
    // 0xC0C0 becomes 0x00C0 and counts as a change.
    const Case cases[] = {{0x1FF2, false}, {0x4000, true}, {0x8001, true}, {0xC0C0, true}};
    for (const Case& c : cases) {
        // Each case works on a copy, so every word starts from the fixture's image.
        EcrConfigImage copy = image;
        copy.Options.PrinterOptions = c.word;
        EXPECT_EQ(Close(copy, Shown(copy)), c.changes) << std::hex << c.word;
        EXPECT_EQ(copy.Options.PrinterOptions, c.word & 0x3FFF) << std::hex << c.word;
        EXPECT_EQ(copy.Modified, c.changes) << std::hex << c.word;
    }
}

TEST_F(OptEditRules, InvertedSwitches) {
    // Display time is shown ticked when IdleTimeOff is 0. Unticking it stores 1 and leaves
    // DiscountOff untouched.
    Choices choices = Shown(image);
    EXPECT_TRUE(choices.displayTime);
    choices.displayTime = false;
    EXPECT_TRUE(Close(image, choices));
    EXPECT_EQ(image.Options.IdleTimeOff, 1);
    EXPECT_EQ(image.Options.DiscountOff, 0);
}

TEST_F(OptEditRules, NumberRanges) {
    struct Case {
        NumberField field;
        const char* text;
        bool accepted;
    };
    // Cashiers must be 1 to 20, the preset discount must be below 100, the preset markup must not
    // be negative, and text that is not a number is refused.
    const Case cases[] = {
        {EnabledCashiers, "0", false}, {EnabledCashiers, "21", false},
        {EnabledCashiers, "20", true}, {EnabledCashiers, "1", true},
        {PresetDiscount, "99", true},  {PresetDiscount, "100", false},
        {PresetMarkup, "-1", false},   {PresetMarkup, "0", true},
        {EnabledCashiers, "x", false},
    };
    for (const Case& c : cases) {
        EcrConfigImage copy = image;
        copy.EnabledCashiers = 5;
        EXPECT_EQ(Commit(copy, c.field, c.text) != EditOutcome::Invalid, c.accepted) << c.text;
    }
    image.EnabledCashiers = 5;
    // A value equal to the stored one is Unchanged and does not set Modified; a different one is
    // Stored.
    EXPECT_EQ(Commit(image, EnabledCashiers, "5"), EditOutcome::Unchanged);
    EXPECT_FALSE(image.Modified);
    EXPECT_EQ(Commit(image, EnabledCashiers, "12"), EditOutcome::Stored);
    EXPECT_EQ(image.EnabledCashiers, 12);
    EXPECT_TRUE(image.Modified);
}

} // namespace
