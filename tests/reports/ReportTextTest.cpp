#include "reports/ReportText.h"
#include "common/Utf8Text.h"
#include "image/EcrListText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Blanks(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

struct ColumnCase {
    const char* text;
    int width;
    int margin;
    char align;
    std::string expected;
};

TEST(FormatColumn, AlignsPadsAndCuts) {
    const ColumnCase cases[] = {
        {"TOTAL", 59, 3, 'L', "   TOTAL" + Blanks(51)},
        {"Price", 10, 1, 'R', "    Price "},
        {"Name", 9, 3, 'R', "  Name   "},
        {"AB", 5, 0, 'C', " AB  "}, // the odd blank goes to the right
        {"EAN Code", 13, 0, 'C', "  EAN Code   "},
        {"AB", 6, 10, 'L', "    AB"},                    // margin shrinks to what fits
        {"Other Tenders", 14, 2, 'R', "Other Tenders "}, // margin wider than the room left
        {"ABCDEFGH", 5, 0, 'L', "ABCDE"},                // cut to the width, no blank in front
        {"ABCDEFGH", 5, 2, 'R', "ABCDE"},
        {"ABCDE", 5, 1, 'C', "ABCDE"},
        {"", 3, 1, 'L', "   "},
        {"ABC", 0, 0, 'L', ""},
        {"ABC", -4, 0, 'L', ""},
    };
    for (const ColumnCase& c : cases)
        EXPECT_EQ(FormatColumn(c.text, c.width, c.margin, c.align), c.expected)
            << c.text << " " << c.width << " " << c.margin << " " << c.align;
}

TEST(PadText, CutsOrFillsToExactlyN) {
    EXPECT_EQ(PadText("CAFFE", 11), "CAFFE      ");
    EXPECT_EQ(PadText("PANE FRESCO X", 11), "PANE FRESCO");
    EXPECT_EQ(PadText("", 3), "   ");
    EXPECT_EQ(PadText("abc", 0), "");
}

struct AmountCase {
    int width;
    double value;
    int decimals;
    std::string expected;
};

TEST(FormatAmount, MinorUnitsInTheStationsDecimals) {
    const AmountCase cases[] = {
        {13, 12345, 2, "       123.45"}, {13, 12345, 0, "        12345"},
        {13, 12345, 3, "       12.345"}, {13, -12345, 2, "      -123.45"},
        {8, -5, 2, "   -0.05"},          {6, 0, 3, " 0.000"},
        {6, -0.0, 2, "  0.00"},  // no "-0.00" for a counter summed to minus zero
        {4, 12345, 2, "123.45"}, // wider than the column: written whole
        {0, 98765, 2, "987.65"},         {15, 123456789012.0, 2, "  1234567890.12"},
    };
    for (const AmountCase& c : cases)
        EXPECT_EQ(FormatAmount(c.width, c.value, c.decimals), c.expected)
            << c.value << " with " << c.decimals << " decimals in " << c.width;
}

// A fraction of a minor unit goes to the nearest whole one, a half to the
// even one, whatever the binary value of the shown figure would be (0.025 is
// a little above it, 0.125 exact).
TEST(FormatAmount, HalvesOfAMinorUnitGoToTheEvenOne) {
    const AmountCase cases[] = {
        {0, 12.5, 2, "0.12"}, {0, 2.5, 2, "0.02"}, {0, 3.5, 2, "0.04"},  {0, -2.5, 2, "-0.02"},
        {0, 0.5, 0, "0"},     {0, 1.5, 0, "2"},    {0, 7.5, 1, "0.8"},   {0, 1005.5, 3, "1.006"},
        {0, 2.4, 2, "0.02"},  {0, 2.6, 2, "0.03"}, {0, -0.5, 2, "0.00"},
    };
    for (const AmountCase& c : cases)
        EXPECT_EQ(FormatAmount(c.width, c.value, c.decimals), c.expected)
            << c.value << " with " << c.decimals << " decimals";
}

TEST(FormatFixedAndInteger, RightAlignedOrWhole) {
    EXPECT_EQ(FormatFixed(1.5, 11, 3), "      1.500");
    EXPECT_EQ(FormatFixed(-2.5, 11, 3), "     -2.500");
    EXPECT_EQ(FormatFixed(3, 5, 0), "    3");
    EXPECT_EQ(FormatFixed(0.0005, 0, 3), "0.001");
    EXPECT_EQ(FormatInteger(7, 3), "  7");
    EXPECT_EQ(FormatInteger(-12, 4), " -12");
    EXPECT_EQ(FormatInteger(123456, 4), "123456");
}

TEST(EcrListText, WithNamesAfterTheNumbers) {
    EcrFlags flags;
    flags[1] = true;
    flags[3] = true;
    OneBasedArray<std::string, EcrCount> names;
    names[1] = "CASSA A";
    names[2] = "NOT READ";
    EXPECT_EQ(EcrListText(" ECR : ", flags, names), " ECR : 1=CASSA A, 3. ");
    // Names as a register holds them before it has identified itself.
    names[1] = "  ";
    names[3] = "  ";
    EXPECT_EQ(EcrListText(" ECR : ", flags, names), " ECR : 1=  , 3=  . ");
}

TEST(Windows1252ToUtf8, EveryByteHasItsCharacter) {
    EXPECT_EQ(Windows1252ToUtf8("CAFF\xC8 plain"), "CAFF\xC3\x88 plain");
    EXPECT_EQ(Windows1252ToUtf8("\x80"), "\xE2\x82\xAC"); // euro sign
    EXPECT_EQ(Windows1252ToUtf8("\x9F"), "\xC5\xB8");     // Y with diaeresis
    EXPECT_EQ(Windows1252ToUtf8("\x81"), "\xC2\x81");     // undefined: kept as a control
    EXPECT_EQ(Windows1252ToUtf8("\xA0\xFF"), "\xC2\xA0\xC3\xBF");
    EXPECT_EQ(Windows1252ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

} // namespace
