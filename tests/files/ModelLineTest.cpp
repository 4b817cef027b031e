/*
 * Checks how ParseModelLine fills the image's EcrModel from a model line. A full "RevX" line gives
 * all fifteen values, while earlier markers take their table sizes from the marker itself. Missing
 * or bad leading values fall back to defaults without an error, but a size that does not fit the
 * tables refuses the whole line and leaves the image unchanged. FormatModelLine is checked to
 * write all fifteen values, in a form ParseModelLine reads back.
 */
#include "files/ModelLine.h"
#include "EcrModelPrinter.h"
#include "image/EcrConfigImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A default image, so that each test sees only the model values it sets itself.
std::unique_ptr<EcrConfigImage> Image() {
    return std::make_unique<EcrConfigImage>();
}

// Gives the sizes that one marker is expected to produce.
struct MarkerCase {
    std::string line;
    int lineLen, deptCount, cashierNameLen, headerLines;
};

TEST(ParseModelLine, EarlierRevisionsTakeTheirSizesFromTheMarker) {
    const MarkerCase cases[] = {
        {"RevT 9 0 255 0 0 05", 18, 8, 14, 7},
        {"RevP 9 0 255 0 0 05", 24, 5, 20, 5},
        {"RevR 9 0 255 0 0 05", 15, 16, 12, 7},
        {"Rev? 9 0 255 0 0 05", 24, 8, 20, 5},
    };
    for (const auto& c : cases) {
        auto image = Image();
        // These values are set before parsing to prove that a short line does not reset them.
        image->Model.PluCount = 2000;
        image->Model.CurrencyCount = 3;
        image->Model.CurrenciesEnabled = true;
        ASSERT_EQ(ParseModelLine(c.line, *image), std::nullopt) << c.line;
        const EcrModel& model = image->Model;
        EXPECT_EQ(model.LineLen, c.lineLen) << c.line;
        EXPECT_EQ(model.DeptCount, c.deptCount) << c.line;
        EXPECT_EQ(model.CashierNameLen, c.cashierNameLen) << c.line;
        EXPECT_EQ(model.HeaderLineCount, c.headerLines) << c.line;
        EXPECT_TRUE(model.BarCodeEnabled && model.EntryLimitEnabled) << c.line;
        // Not carried by these files: what is in memory stays.
        EXPECT_EQ(model.PluCount, 2000);
        EXPECT_EQ(model.CurrencyCount, 3);
        EXPECT_TRUE(model.CurrenciesEnabled);
    }
}

TEST(ParseModelLine, FirstSixValues) {
    auto image = Image();
    // The doubled spaces show that values may be separated by more than one space.
    ASSERT_EQ(ParseModelLine("RevR  5   16 300 70000 1 11", *image), std::nullopt);
    EXPECT_EQ(image->Model.VatCount, 5);
    EXPECT_EQ(image->Model.VatFlags, 16);
    // The setup byte keeps the low 8 bits (300 becomes 44), and the option mask the low 16 bits
    // (70000 becomes 4464).
    EXPECT_EQ(image->Model.SetupByte, 300 & 0xFF);
    EXPECT_EQ(image->Model.OptionMask, 70000 & 0xFFFF);
    EXPECT_TRUE(image->Model.Fiscal);
    EXPECT_EQ(image->Model.ModelCode, "11");
}

TEST(ParseModelLine, MissingOrBadLeadingValuesTakeTheirDefaults) {
    auto image = Image();
    image->Model.VatCount = 3;
    image->Model.Fiscal = true;
    image->Model.ModelCode = "08";
    // The "x" and the missing values do not cause an error: each of the first six values takes its
    // default, replacing what memory held.
    ASSERT_EQ(ParseModelLine("RevT x", *image), std::nullopt);
    EXPECT_EQ(image->Model.VatCount, 9);
    EXPECT_EQ(image->Model.VatFlags, 0);
    EXPECT_EQ(image->Model.SetupByte, 255);
    EXPECT_EQ(image->Model.OptionMask, 0);
    EXPECT_FALSE(image->Model.Fiscal);
    EXPECT_EQ(image->Model.ModelCode, "00");
}

TEST(ParseModelLine, AfterATypeReadFiscalAndModelCodeStay) {
    auto image = Image();
    // After a type read, the fiscal flag and model code from memory win over the line's 0 and
    // "05".
    image->Model.SetFromTypeRead = true;
    image->Model.Fiscal = true;
    image->Model.ModelCode = "09";
    ASSERT_EQ(ParseModelLine("RevX 9 0 255 0 0 05 1 1 8 2000 24 5 20 0 0", *image), std::nullopt);
    EXPECT_TRUE(image->Model.Fiscal);
    EXPECT_EQ(image->Model.ModelCode, "09");
}

TEST(ParseModelLine, RevisionXCarriesTheTableSizes) {
    auto image = Image();
    image->PluInUse = 3000;
    // The values in order are VAT count, VAT flags, setup byte, option mask, fiscal, model code,
    // bar code, entry limit, departments, PLUs, line length, header lines, cashier name length,
    // currency count and currencies enabled.
    ASSERT_EQ(ParseModelLine("RevX 8 16 10 49152 0 08 0 1 12 2500 15 7 12 3 1", *image),
              std::nullopt);
    // The expected model starts from the defaults, so any field the parser sets without cause
    // makes the comparison fail.
    EcrModel expected;
    expected.VatCount = 8;
    expected.VatFlags = 16;
    expected.SetupByte = 10;
    expected.OptionMask = 49152;
    expected.ModelCode = "08";
    expected.EntryLimitEnabled = true;
    expected.DeptCount = 12;
    expected.PluCount = 2500;
    expected.LineLen = 15;
    expected.HeaderLineCount = 7;
    expected.CashierNameLen = 12;
    expected.CurrencyCount = 3;
    expected.TotalKey = 'm';
    expected.CurrenciesEnabled = true;
    EXPECT_EQ(image->Model, expected);
    // The PLU count in use of 3000 becomes 2500, the PLU count the line gives.
    EXPECT_EQ(image->PluInUse, 2500);
}

struct CurrencyCase {
    std::string tail;
    int count;
    char totalKey;
    bool enabled;
};

TEST(ParseModelLine, CurrenciesAndTheTotalKey) {
    const CurrencyCase cases[] = {
        {"3 1", 3, 'm', true},  {"2 1", 2, 'X', true}, {"0 1", 0, 'X', false},
        {"3 0", 3, 'm', false}, {"1", 1, 'X', false},  {"", 0, 'X', false},
    };
    for (const auto& c : cases) {
        auto image = Image();
        image->Model.TotalKey = 'm';
        image->Model.CurrenciesEnabled = true;
        const std::string line = "RevX 9 0 255 0 0 05 1 1 8 2000 24 5 20 " + c.tail;
        ASSERT_EQ(ParseModelLine(line, *image), std::nullopt) << line;
        EXPECT_EQ(image->Model.CurrencyCount, c.count) << line;
        EXPECT_EQ(image->Model.TotalKey, c.totalKey) << line;
        EXPECT_EQ(image->Model.CurrenciesEnabled, c.enabled) << line;
    }
}

TEST(ParseModelLine, LinesThatDoNotFitTheTablesAreRefusedWhole) {
    const std::string lines[] = {
        "RevX 9 0 255 0 0 05 1 1 17 2000 24 5 20 0 0", // departments
        "RevX 9 0 255 0 0 05 1 1 8 3501 24 5 20 0 0",  // PLUs
        "RevX 9 0 255 0 0 05 1 1 8 2000 24 9 20 0 0",  // header lines
        "RevX 9 0 255 0 0 05 1 1 8 2000 24 0 20 0 0",
        "RevX 9 0 255 0 0 05 1 1 8 2000 24 5 20 9 1",  // currencies
        "RevX 9 0 255 0 0 05 1 1 8 2000 25 5 20 0 0",  // line length
        "RevX 9 0 255 0 0 05 1 1 8 2000 24 5 256 0 0", // cashier names: more than a register
                                                       // announces
        "RevX 9 0 255 0 0 05 1 1 -1 2000 24 5 20 0 0",
        "RevX 9 0 255 0 0 05 1 1 4294967304 2000 24 5 20 0 0", // would wrap to 8
        "RevX 12 0 255 0 0 05 1 1 8 2000 24 5 20 0 0",         // VAT rates
        "RevX 9 0 255 0 0 05 1 1 8 2000 24",                   // no header line count
        "RevX 9 0 255 0 0 05 yes 1 8 2000 24 5 20 0 0",        // values 7..15 must be numbers
        "RevX 9 0 255 0 0 05 1 1 8 2k 24 5 20 0 0",
        "RevX 9 0 255 0 0 05 1 1 8 2000 24 5 20 0 on",
    };
    for (const std::string& line : lines) {
        auto image = Image();
        // A copy taken before parsing shows that a refused line changes nothing, not even a
        // partial update.
        image->PluInUse = 100;
        auto before = std::make_unique<EcrConfigImage>(*image);
        const auto problem = ParseModelLine(line, *image);
        ASSERT_TRUE(problem.has_value()) << line;
        // A refusal always carries a non-empty message.
        EXPECT_FALSE(problem->empty());
        EXPECT_TRUE(*image == *before) << line;
    }
}

TEST(ParseModelLine, RefusalNamesTheValue) {
    auto image = Image();
    auto problem = ParseModelLine("RevX 9 0 255 0 0 05 1 1 40 2000 24 5 20 0 0", *image);
    ASSERT_TRUE(problem);
    // The message names the field together with the value it refused.
    EXPECT_NE(problem->find("DeptCount 40"), std::string::npos) << *problem;
    problem = ParseModelLine("RevX 9 0 255 0 0 05 1 1 8 2k 24 5 20 0 0", *image);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("Invalid numeric input"), std::string::npos) << *problem;
}

TEST(FormatModelLine, WritesAllFifteenValues) {
    EcrModel model;
    model.ModelCode = "11";
    model.Fiscal = true;
    model.BarCodeEnabled = true;
    model.CurrencyCount = 2;
    model.CurrenciesEnabled = true;
    // With the second argument true the fiscal value is written as 0, even though the model is
    // fiscal.
    EXPECT_EQ(FormatModelLine(model, false), "RevX 9 0 255 0 1 11 1 0 9 3500 24 5 20 2 1");
    EXPECT_EQ(FormatModelLine(model, true), "RevX 9 0 255 0 0 11 1 0 9 3500 24 5 20 2 1");
}

TEST(FormatModelLine, EmptyModelCodeDoesNotShiftTheValues) {
    auto image = Image();
    image->Model.DeptCount = 12;
    image->Model.PluCount = 1500;
    image->Model.BarCodeEnabled = true;
    const std::string line = FormatModelLine(image->Model, false);
    auto reread = Image();
    // Reading the line back shows that the values after the model code still land in their places;
    // the code itself reads back as "00".
    ASSERT_EQ(ParseModelLine(line, *reread), std::nullopt) << line;
    EXPECT_EQ(reread->Model.DeptCount, 12);
    EXPECT_EQ(reread->Model.PluCount, 1500);
    EXPECT_TRUE(reread->Model.BarCodeEnabled);
    EXPECT_EQ(reread->Model.ModelCode, "00");
}

} // namespace
