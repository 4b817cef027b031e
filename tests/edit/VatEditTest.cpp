// The VAT editor: typed percentages to hundredths and back.
#include "edit/VatEdit.h"

#include "image/EcrConfigImage.h"

#include <gtest/gtest.h>

namespace {

using namespace VatEdit;

TEST(VatEditRules, TypedRatesAreStoredAndShownBack) {
    struct Case {
        const char* text;
        bool accepted;
        int16_t stored;
        const char* shown;
    };
    // Rates are stored as hundredths, rounded to the nearest, so 4.126 gives 413 and 4.124 gives
    // 412. Leading spaces are allowed, but anything above 100 and decimal commas are refused.
    // Rates are shown five characters wide, as in " 4.50".
    const Case cases[] = {
        {"22", true, 2200, "22.00"},    {"4.5", true, 450, " 4.50"},
        {"100", true, 10000, "100.00"}, {"0", true, 0, " 0.00"},
        {" 4.126", true, 413, " 4.13"}, {"4.124", true, 412, " 4.12"},
        {"100.01", false, 0, nullptr},  {"abc", false, 0, nullptr},
        {"-1", false, 0, nullptr},      {"", false, 0, nullptr},
        {"4,5", false, 0, nullptr},     {"40000", false, 0, nullptr},
        {"inf", false, 0, nullptr},
    };
    for (const Case& c : cases) {
        EcrConfigImage image;
        image.Model.VatCount = 3;
        // The preset 1234 shows that a refused rate leaves the stored value alone.
        image.VatRates[2] = 1234;
        const EditOutcome outcome = Commit(image, 2, c.text);
        EXPECT_EQ(outcome != EditOutcome::Invalid, c.accepted) << '"' << c.text << '"';
        if (!c.accepted) {
            EXPECT_EQ(image.VatRates[2], 1234) << c.text;
            EXPECT_FALSE(image.Modified) << c.text;
            continue;
        }
        EXPECT_EQ(image.VatRates[2], c.stored) << c.text;
        EXPECT_EQ(ShownRate(image.VatRates[2]), c.shown) << c.text;
        EXPECT_TRUE(image.Modified) << c.text;
        image.Modified = false;
        // Committing the shown text again matches the stored value, so it is Unchanged.
        EXPECT_EQ(Commit(image, 2, ShownRate(image.VatRates[2])), EditOutcome::Unchanged) << c.text;
        EXPECT_FALSE(image.Modified) << "retyping the shown rate " << c.text;
    }
}

TEST(VatEditRules, OnlyTheModelsCodesAreWritten) {
    EcrConfigImage image;
    image.Model.VatCount = 3;
    EXPECT_EQ(Commit(image, 4, "10"), EditOutcome::Invalid);
    image.Model.VatCount = 12; // more than the table holds
    // LastCode caps the twelve codes at the table's 9. Code 9 is written, code 10 is not, and code
    // 4 is refused with three codes.
    EXPECT_EQ(LastCode(image.Model), 9);
    EXPECT_EQ(Commit(image, 10, "10"), EditOutcome::Invalid);
    EXPECT_EQ(Commit(image, 9, "10"), EditOutcome::Stored);
}

} // namespace
