/*
 * Checks the lines the section encoders write for each programming mode, as the fixture's Written
 * returns them. Every file opens with 627, the password and 0=K. Each section starts with a
 * three-digit code plus the password, and each value ends in "=". Most sections close with the
 * model's total key, which is "X" unless set. A model with a closing line adds 627, the password
 * and 1=K at the end. Text goes through Keys and is cut to the model's line length.
 * BuildProgrammingFile's section table counts lines inside that frame.
 */
#include "EncoderFixture.h"

#include "image/programming/OptionsWord.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

class SectionEncoders : public EncoderFixture {};

TEST_F(SectionEncoders, TextGoesThroughTheCharacterTable) {
    // Each character becomes two digits, so "AB" gives four and "A b" gives six, with the blank
    // sent as 01.
    EXPECT_EQ(Keys("AB"), "3435");
    EXPECT_EQ(Keys("A b"), "340167");
}

// The password as the selection dialog holds it: the typed text and "=".
struct PasswordCase {
    // Inserted as typed after 627= and after a section code, never after a value line.
    const char* password;
    // Whether the model appends the 627, password and 1=K line after the last section.
    bool closingLine;
    Lines expected;
};

class VatRatesWithPassword : public SectionEncoders,
                             public ::testing::WithParamInterface<PasswordCase> {};

// VAT rates form section 607. Only the frame lines carry the password. The rates go out as stored,
// -5 included, one per line before the X.
TEST_P(VatRatesWithPassword, FramesTheFileAndEverySectionHeader) {
    image.Credentials.Password = GetParam().password;
    image.Model.ClosingLine = GetParam().closingLine;
    image.Model.VatCount = 3;
    image.VatRates[1] = 2200;
    image.VatRates[2] = 1000;
    image.VatRates[3] = -5;
    EXPECT_EQ(Written(ProgrammingMode::VatRates), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VatRatesWithPassword,
    ::testing::Values(
        PasswordCase{"", false, {"627=0=K", "607=", "2200=", "1000=", "-5=", "X"}},
        PasswordCase{"1234=", false, {"627=1234=0=K", "607=1234=", "2200=", "1000=", "-5=", "X"}},
        PasswordCase{"1234=",
                     true,
                     {"627=1234=0=K", "607=1234=", "2200=", "1000=", "-5=", "X", "627=1234=1=K"}}));

// Eight departments give sections 601 to 604 (description, price, VAT code, single-item flag),
// each with a header, eight values and the total key, then 628 for the entry limits. Traced:
// lines[11] is 602 with 100 and 200. lines[21] is 603, where VAT codes 1 and 2 go out as 2 and 3.
// lines[31] is 604, with department 2's flag as 1. lines[41] is 628, starting at 11.
TEST_F(SectionEncoders, DepartmentsWithEntryLimitsAndClosingLine) {
    image.Model.DeptCount = 8;
    image.Model.EntryLimitEnabled = true;
    image.Model.ClosingLine = true;
    // 'm' replaces the default X as each section's end, as lines[10] and lines[50] show.
    image.Model.TotalKey = 'm';
    for (int d = 1; d <= 8; ++d) {
        image.Departments[d].Descr = "D" + std::to_string(d);
        image.Departments[d].Price = 100u * static_cast<unsigned>(d);
        image.Departments[d].VatCode = static_cast<uint16_t>(d % 3);
        image.Departments[d].SingleItem = d == 2;
        image.Departments[d].EntryLimit = static_cast<uint8_t>(10 + d);
    }
    const Lines lines = Written(ProgrammingMode::Departments);
    // The opening line, four sections of header, 8 values and end, the
    // entry limits likewise, then the closing line.
    ASSERT_EQ(lines.size(), 1u + 4 * 10 + 10 + 1);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 4),
              (Lines{"627=0=K", "601=", Keys("D1") + "=", Keys("D2") + "="}));
    EXPECT_EQ(lines[10], "m");
    EXPECT_EQ(Lines(lines.begin() + 11, lines.begin() + 14), (Lines{"602=", "100=", "200="}));
    EXPECT_EQ(Lines(lines.begin() + 21, lines.begin() + 24), (Lines{"603=", "2=", "3="}));
    EXPECT_EQ(Lines(lines.begin() + 31, lines.begin() + 34), (Lines{"604=", "0=", "1="}));
    EXPECT_EQ(Lines(lines.begin() + 41, lines.begin() + 43), (Lines{"628=", "11="}));
    EXPECT_EQ(lines[50], "m");
    EXPECT_EQ(lines[51], "627=1=K");
}

// Two departments give 1 + 4 × (header, 2 values, X) = 17 lines. So 604 sits at index 13, and no
// 628 section or closing line follows.
TEST_F(SectionEncoders, DepartmentsWithoutEntryLimitsStopAtTheSingleItemFlags) {
    image.Model.DeptCount = 2;
    const Lines lines = Written(ProgrammingMode::Departments);
    ASSERT_EQ(lines.size(), 1u + 4 * 4);
    EXPECT_EQ(lines.back(), "X");
    EXPECT_EQ(lines[13], "604=");
}

// LineLen 3 cuts "ABCDEF" to "ABC" (343536), while the shorter "A" is sent unpadded as 34. Section
// 605 holds the header lines.
TEST_F(SectionEncoders, HeaderLinesAreCutToTheLineLength) {
    image.Model.HeaderLineCount = 2;
    image.Model.LineLen = 3;
    image.HeaderLines[1] = "ABCDEF";
    image.HeaderLines[2] = "A";
    EXPECT_EQ(Written(ProgrammingMode::Header), (Lines{"627=0=K", "605=", "343536=", "34=", "X"}));
}

struct FiscalCase {
    const char* name;
    const char* modelCode;
    // Compared after the dialog's 16-bit truncation; 7648 is the value that lets model 05 write
    // the fiscal lines.
    uint16_t serviceCode;
    bool fiscalLinesWritten;
};

class FiscalHeader : public SectionEncoders, public ::testing::WithParamInterface<FiscalCase> {};

TEST_P(FiscalHeader, LinesOneToFourNeedTheServiceCode) {
    image.Model.Fiscal = true;
    image.Model.ModelCode = GetParam().modelCode;
    image.Model.HeaderLineCount = 6;
    image.Model.LineLen = 2;
    image.Credentials.Password = "7=";
    image.Credentials.ServiceCode = GetParam().serviceCode;
    const char* texts[] = {"", "A", "B", "C", "D", "E", "F"};
    for (int n = 1; n <= 6; ++n)
        image.HeaderLines[n] = texts[n];
    Lines expected{"627=7=0=K"};
    if (GetParam().fiscalLinesWritten)
        expected.insert(expected.end(), {"802=7=", "73184=", "34=", "35=", "36=", "37=", "="});
    expected.insert(expected.end(), {"605=7=", "38=", "39=", "X"});
    EXPECT_EQ(Written(ProgrammingMode::Header), expected);
}

// The dialog keeps the low 16 bits of what is typed: 73184 arrives as 7648.
INSTANTIATE_TEST_SUITE_P(Cases, FiscalHeader,
                         ::testing::Values(FiscalCase{"RightCode", "05", 7648, true},
                                           FiscalCase{"WrongCode", "05", 7649, false},
                                           FiscalCase{"NoCode", "05", 0, false},
                                           FiscalCase{"Model09", "09", 7648, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With four header lines every line goes to 802, so 605 is just its code and X.
TEST_F(SectionEncoders, FiscalHeaderOfFourLinesLeavesTheOrdinarySectionEmpty) {
    image.Model.Fiscal = true;
    image.Model.HeaderLineCount = 4;
    image.Model.LineLen = 1;
    image.Credentials.ServiceCode = 7648;
    const Lines lines = Written(ProgrammingMode::Header);
    EXPECT_EQ(Lines(lines.end() - 3, lines.end()), (Lines{"=", "605=", "X"}));
}

// Section 606 sends the trailer cut to LineLen 2 ("ABC" to 3435) and an X. Then 610 sends all ten
// messages with no end key: 1 + 3 + 11 lines, with message 10 last.
TEST_F(SectionEncoders, TrailerAndTenMessages) {
    image.Model.LineLen = 2;
    image.TrailerLine = "ABC";
    image.Messages[1] = "A";
    image.Messages[10] = "B";
    const Lines lines = Written(ProgrammingMode::Messages);
    ASSERT_EQ(lines.size(), 1u + 3 + 11);
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 6),
              (Lines{"627=0=K", "606=", "3435=", "X", "610=", "34="}));
    EXPECT_EQ(lines[6], "01="); // the start value, one blank
    EXPECT_EQ(lines.back(), "35=");
}

// Section 630 sends the enabled count. Then 609 sends one name per enabled cashier, cut to
// CashierNameLen 2. Cashier 3 is dropped, and neither section ends with X.
TEST_F(SectionEncoders, CashiersSendTheEnabledNumberThenAsManyNames) {
    image.EnabledCashiers = 2;
    image.Model.CashierNameLen = 2;
    image.CashierNames[1] = "ABC";
    image.CashierNames[2] = "B";
    image.CashierNames[3] = "C";
    EXPECT_EQ(Written(ProgrammingMode::Cashiers),
              (Lines{"627=0=K", "630=", "2=", "609=", "3435=", "35="}));
}

// An enabled count of 99 is sent as 20, and 20 names follow: 1 + 3 + 20 lines.
TEST_F(SectionEncoders, CashiersBeyondTheTableAreNotSent) {
    image.EnabledCashiers = 99;
    const Lines lines = Written(ProgrammingMode::Cashiers);
    EXPECT_EQ(lines[2], "20=");
    EXPECT_EQ(lines.size(), 1u + 3 + 20);
}

// Section 629 is followed by five lines per tender: its last field first, then the name, the
// value, and the third and fourth fields. So tender 1 {A, 10850, 3, 2, 1} gives 1=, 34=, 10850=,
// 3=, 2=. No X closes the section.
TEST_F(SectionEncoders, TendersFiveLinesEach) {
    image.Model.CurrencyCount = 2;
    image.Tenders[1] = {"A", 10850, 3, 2, 1};
    image.Tenders[2] = {"B", 86, 2, 0, 0};
    EXPECT_EQ(Written(ProgrammingMode::Currencies),
              (Lines{"627=0=K",
                     "629=", "1=", "34=", "10850=", "3=", "2=", "0=", "35=", "86=", "2=", "0="}));
}

struct OptionsCase {
    const char* name;
    const char* modelCode;
    uint16_t mask;
    uint16_t options;
    // The word expected on the line after 608=.
    uint16_t sent;
};

class OptionsMask : public SectionEncoders, public ::testing::WithParamInterface<OptionsCase> {};

// Section 608 carries the options word and X. Then 625 carries IdleTimeOff with no end key.
TEST_P(OptionsMask, BitsTheModelFixesAreCleared) {
    image.Model.ModelCode = GetParam().modelCode;
    image.Model.OptionMask = GetParam().mask;
    image.Options.PrinterOptions = GetParam().options;
    image.Options.IdleTimeOff = 1;
    EXPECT_EQ(Written(ProgrammingMode::Options),
              (Lines{"627=0=K", "608=", std::to_string(GetParam().sent) + "=", "X", "625=", "1="}));
}

// With mask 0x4003, 0xFFFF loses those three bits and becomes 0xBFFC. Model 15 clears only the
// mask's bits within 0xC000. So 0x4003 leaves 0xBFFF, and mask 0xC0F0 turns 0xC0F1 into 0x00F1.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsMask,
    ::testing::Values(OptionsCase{"NoMask", "05", 0x0000, 0xFFFF, 0xFFFF},
                      OptionsCase{"MaskCleared", "05", 0x4003, 0xFFFF, 0xBFFC},
                      OptionsCase{"Model15KeepsLowBits", "15", 0x4003, 0xFFFF, 0xBFFF},
                      OptionsCase{"Model15ClearsBothTaxBits", "15", 0xC0F0, 0xC0F1, 0x00F1}),
    [](const auto& info) { return std::string(info.param.name); });

// Model 11 with mask 0xC000 clears both high bits of 0xC001, leaving 0x0001.
TEST_F(SectionEncoders, OptionsWordOfAnotherModelWithTheTaxBits) {
    EcrModel model;
    model.ModelCode = "11";
    model.OptionMask = 0xC000;
    EcrOptions options;
    options.PrinterOptions = 0xC001;
    EXPECT_EQ(OptionsWord(model, options), 0x0001);
}

// EndLine is cumulative and leaves out the opening and closing lines. 14 + 4 + 12 + 6 + 5 × 4 + 5
// = 61 is ProgLineTotal, while Lines() also holds the two frame lines, 63 in all. Header and VAT
// rates get no entry in AllData.
TEST_F(SectionEncoders, SectionTableCountsLinesWithoutTheFrame) {
    image.Model.ClosingLine = true;
    image.Model.CurrenciesEnabled = true;
    image.Model.CurrencyCount = 1;
    image.Model.DeptCount = 1;
    image.EnabledCashiers = 1;
    image.PluInUse = 1;
    const ProgrammingFile file =
        BuildProgrammingFile(ProgrammingMode::AllData, Source(), PluProgramming::Full);
    std::vector<std::pair<std::string, int32_t>> sections;
    for (const ProgSectionEntry& s : file.Sections())
        sections.emplace_back(s.Caption, s.EndLine);
    // Messages 14, cashiers 4, departments 12, currencies 6, PLU sections
    // of 4 lines each, options 5.
    EXPECT_EQ(sections, (std::vector<std::pair<std::string, int32_t>>{{"Messages", 14},
                                                                      {"Cashiers", 18},
                                                                      {"Departments", 30},
                                                                      {"Currencies", 36},
                                                                      {"PLU Description", 40},
                                                                      {"PLU Prices", 44},
                                                                      {"PLU Open Option", 48},
                                                                      {"PLU Major Dept", 52},
                                                                      {"PLU Single Item", 56},
                                                                      {"Options", 61}}));
    EXPECT_EQ(file.ProgLineTotal(), 61);
    EXPECT_EQ(file.Lines().size(), 63u);
}

struct AllDataCase {
    const char* name;
    bool currenciesEnabled;
    std::vector<std::string> headers;
};

class AllData : public SectionEncoders, public ::testing::WithParamInterface<AllDataCase> {};

// AllData writes no 605, 802 or 607, even for a fiscal model with the matching service code. It
// drops 629 when currencies are off.
TEST_P(AllData, WritesNoHeaderAndNoVatRates) {
    image.Model.CurrenciesEnabled = GetParam().currenciesEnabled;
    image.Model.CurrencyCount = 1;
    image.Model.Fiscal = true;
    image.Credentials.ServiceCode = 7648;
    image.PluInUse = 2;
    std::vector<std::string> headers;
    // A four-character line ending in "=" and starting at '6' or above is read as a section code
    // written without a password. Value lines such as 100= fall below '6'.
    for (const std::string& line : Written(ProgrammingMode::AllData))
        if (line.size() == 4 && line[3] == '=' && line[0] >= '6')
            headers.push_back(line.substr(0, 3));
    EXPECT_EQ(headers, GetParam().headers);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AllData,
    ::testing::Values(AllDataCase{"WithCurrencies",
                                  true,
                                  {"606", "610", "630", "609", "601", "602", "603", "604", "629",
                                   "611", "612", "616", "613", "614", "608", "625"}},
                      AllDataCase{"WithoutCurrencies",
                                  false,
                                  {"606", "610", "630", "609", "601", "602", "603", "604", "611",
                                   "612", "616", "613", "614", "608", "625"}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
