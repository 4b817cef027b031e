// What a field of an editing form takes, whatever the form.
#include "edit/FieldRule.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldRule, WholeNumbersAreTheWholeText) {
    struct Case {
        const char* text;
        std::optional<int64_t> number;
    };
    // A number must be the whole text: one optional sign, then digits only. Spaces, a second sign,
    // a point or a letter give no number. A value too big for int64 also gives none rather than
    // wrapping.
    const Case cases[] = {
        {"0", 0},    {"999999999", 999999999},
        {"-5", -5},  {"+7", 7},
        {"12a", {}}, {"", {}},
        {" 12", {}}, {"12 ", {}},
        {"+-3", {}}, {"-", {}},
        {"1.5", {}}, {"99999999999999999999", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WholeNumber(c.text), c.number) << '"' << c.text << '"';
}

TEST(FieldRule, KindsWidthsAndRanges) {
    // The numbers after the kind are the width and, for a Number, its lowest and highest value.
    const FieldRule text{FieldKind::Text, 11};
    const FieldRule digits{FieldKind::Digits, 13};
    const FieldRule number{FieldKind::Number, 2, 1, 16};
    const FieldRule check{FieldKind::Check, 1};
    struct Case {
        const FieldRule& rule;
        const char* text;
        bool accepted;
    };
    // Text takes up to its width of characters, but no tab. Digits takes only digits up to its
    // width. Both accept an empty field. Number takes 1 to 16, and Check takes exactly "0" or "1".
    const Case cases[] = {
        {text, "MILK 1L", true},
        {text, "ABCDEFGHIJK", true},
        {text, "ABCDEFGHIJKL", false},
        {text, "TAB\there", false},
        {text, "", true},
        {digits, "", true},
        {digits, "8001234567890", true},
        {digits, "80012345678901", false},
        {digits, "12 3", false},
        {digits, "-1", false},
        {number, "16", true},
        {number, "17", false},
        {number, "0", false},
        {number, "1", true},
        {check, "1", true},
        {check, "0", true},
        {check, "2", false},
        {check, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FieldAccepts(c.rule, c.text), c.accepted) << '"' << c.text << '"';
}

} // namespace
