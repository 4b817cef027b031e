/*
 * Checks the PLU encoders against the register's key lines: full programming of every section, the
 * differential pass that sends only what differs from the register's read-backs, and the
 * single-PLU file. SetPlu fills the image and raises PluInUse. RegisterHoldsTheImage makes each
 * read-back match its PLU, and a test then changes a read-back to see which lines follow. A
 * section opens with its code and password, then the first PLU number, one value per PLU and the
 * total key.
 */
#include "EncoderFixture.h"

#include "image/programming/Encoders.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

class PluEncoders : public EncoderFixture {
  protected:
    void SetUp() override {
        EncoderFixture::SetUp();
        // With four departments, numbers 0 to 3 are kept and any higher one counts as missing.
        image.Model.DeptCount = 4;
    }

    void SetPlu(int n, const std::string& descr, int32_t price, int dept = 0, int open = 0,
                int single = 0, const std::string& barCode = "") {
        Plu& plu = image.Plus[n];
        plu.Descr = descr;
        plu.Price = price;
        plu.MajorDept = static_cast<uint8_t>(dept);
        plu.OpenPrice = static_cast<uint8_t>(open);
        plu.SingleItem = static_cast<uint8_t>(single);
        plu.BarCode = barCode;
        // PluInUse only grows, so PLUs below n that were never set still count, with their start
        // values.
        image.PluInUse = static_cast<int16_t>(std::max<int>(image.PluInUse, n));
    }

    // The register holds exactly what the image says.
    void RegisterHoldsTheImage() {
        for (int n = 1; n <= image.PluInUse; ++n) {
            const Plu& plu = image.Plus[n];
            // Each read-back is built from its PLU's own values, price 0 or an open price counting
            // as zero-or-open, so a differential pass sends nothing until a test changes one.
            image.PluReadBacks[n] = {true,          plu.Price == 0 || plu.OpenPrice != 0,
                                     plu.OpenPrice, plu.Price,
                                     plu.MajorDept, plu.SingleItem,
                                     plu.BarCode};
        }
    }

    Lines Differential() {
        ProgrammingFile file;
        WriteDifferentialPlu(file, Source());
        return file.Lines();
    }
    Lines Full() {
        ProgrammingFile file;
        WriteFullPlu(file, Source());
        return file.Lines();
    }
};

TEST_F(PluEncoders, FullProgrammingSendsEverySectionOverEveryPlu) {
    image.Model.BarCodeEnabled = true;
    image.Model.TotalKey = 'm';
    SetPlu(1, "A", 150, 1, 0, 1, "8000000000001");
    SetPlu(2, "B", 0, 3, 1, 0, "00042");
    SetPlu(3, "C", 99, 0, 0, 0, "");
    // Sections go descriptions, prices, open-price flags, departments, single item, bar codes;
    // departments are sent one higher (1, 3, 0 become 2, 4, 1), an empty bar code goes out as 0,
    // and 616 and 617 add K after the total key.
    EXPECT_EQ(Full(), (Lines{"611=",    "1=",  "34=",
                             "35=",     "36=", "m", //
                             "612=",    "1=",  "150=",
                             "0=",      "99=", "m", //
                             "616=",    "1=",  "0=",
                             "1=",      "0=",  "mK", //
                             "613=",    "1=",  "2=",
                             "4=",      "1=",  "m", //
                             "614=",    "1=",  "1=",
                             "0=",      "0=",  "m", //
                             "617=",    "1=",  "8000000000001==",
                             "00042==", "0==", "mK"}));
}

// Open-price flags for the PLUs priced 0 alone, from a start line of 1,
// would land on PLUs 1, 2 ...; every PLU gets its own flag instead, and a
// priced PLU that was open in the register is opened no more.
TEST_F(PluEncoders, FullProgrammingPutsEveryOpenPriceFlagOnItsOwnPlu) {
    SetPlu(1, "A", 100);
    SetPlu(2, "B", 100);
    SetPlu(3, "C", 0, 0, 1);
    SetPlu(4, "D", 100);
    const Lines lines = Full();
    const auto open = std::find(lines.begin(), lines.end(), "616=");
    ASSERT_NE(open, lines.end());
    // PLU 3 alone is open, so the flags read 0, 0, 1, 0 from PLU 1 and the 1 lands on PLU 3.
    EXPECT_EQ(Lines(open, open + 7), (Lines{"616=", "1=", "0=", "0=", "1=", "0=", "XK"}));
}

TEST_F(PluEncoders, FullProgrammingMovesAMissingDepartmentToTheFirst) {
    SetPlu(1, "A", 1, 3);
    SetPlu(2, "B", 1, 4);
    SetPlu(3, "C", 1, 15);
    const Lines lines = Full();
    const auto depts = std::find(lines.begin(), lines.end(), "613=");
    ASSERT_NE(depts, lines.end());
    // Department 3 goes out as 4; departments 4 and 15 lie beyond the four, are set to 0 in the
    // image and go out as 1.
    EXPECT_EQ(Lines(depts, depts + 6), (Lines{"613=", "1=", "4=", "1=", "1=", "X"}));
    EXPECT_EQ(image.Plus[2].MajorDept, 0);
    EXPECT_EQ(image.Plus[3].MajorDept, 0);
}

TEST_F(PluEncoders, FullProgrammingWithPasswordAndNoPluInUse) {
    image.Credentials.Password = "55=";
    // With no PLU in use each section has only its start PLU and closing key, and with bar codes
    // off there is no 617 section.
    EXPECT_EQ(Full(), (Lines{"611=55=", "1=", "X", "612=55=", "1=", "X", "616=55=", "1=", "XK",
                             "613=55=", "1=", "X", "614=55=", "1=", "X"}));
}

TEST_F(PluEncoders, PluPricesLeaveOpenPricePlusWhereTheyAre) {
    SetPlu(1, "A", 100);
    SetPlu(2, "B", 0, 0, 1);
    SetPlu(3, "C", 300);
    // Only prices are sent; the open PLU 2 gets an empty line, so its place is kept without giving
    // it a price.
    EXPECT_EQ(Written(ProgrammingMode::PluPrices),
              (Lines{"627=0=K", "612=", "1=", "100=", "=", "300=", "X"}));
}

struct DifferentialCase {
    const char* name;
    std::vector<int> changed;
    Lines expected;
};

class DifferentialDescriptions : public PluEncoders,
                                 public ::testing::WithParamInterface<DifferentialCase> {};

TEST_P(DifferentialDescriptions, OnlyChangedPlusAreSent) {
    for (int n = 1; n <= 20; ++n)
        SetPlu(n, "P" + std::to_string(n), 100 + n);
    RegisterHoldsTheImage();
    for (int n : GetParam().changed)
        image.PluReadBacks[n].DescrSame = false;
    EXPECT_EQ(Differential(), GetParam().expected);
}

// Unchanged PLUs between changed ones become empty gap lines, five of them still; eight close the
// section, which reopens at the next changed PLU.
INSTANTIATE_TEST_SUITE_P(
    Cases, DifferentialDescriptions,
    ::testing::Values(
        DifferentialCase{"Nothing", {}, {}},
        // PLUs 4 to 9 pass unchanged: the section closes and opens again.
        DifferentialCase{
            "FarApart", {3, 12}, {"611=", "3=", "4920=", "XK", "611=", "12=", "491819=", "XK"}},
        // Two unchanged PLUs between: two gap lines.
        DifferentialCase{"Close", {3, 6}, {"611=", "3=", "4920=", "=", "=", "4923=", "XK"}},
        // Five unchanged PLUs are still bridged by gaps.
        DifferentialCase{
            "FiveApart", {1, 7}, {"611=", "1=", "4918=", "=", "=", "=", "=", "=", "4924=", "XK"}},
        DifferentialCase{"LastPlu", {20}, {"611=", "20=", "491917=", "XK"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluEncoders, DifferentialOpenPriceComesBeforeAndAfterThePrices) {
    SetPlu(1, "A", 0, 0, 1); // open in the image, priced 500 in the register
    SetPlu(2, "B", 700);     // priced in the image, open in the register
    SetPlu(3, "C", 0, 0, 0); // priced 0, not open, like the register
    RegisterHoldsTheImage();
    image.PluReadBacks[1] = {true, false, 0, 500, 0, 0, ""};
    image.PluReadBacks[2] = {true, true, 1, 0, 0, 0, ""};
    // PLU 2's open flag is cleared before the prices so it can take 700, PLU 1 gets price 0 before
    // its flag is set, and PLU 3, matching the register, is not sent.
    EXPECT_EQ(Differential(), (Lines{"616=", "2=", "0=", "XK", // PLU 2 loses its open price
                                     "612=", "1=", "0=", "700=", "XK",
                                     "616=", "1=", "1=", "XK"})); // PLU 1, priced 0 now, opens
    // The read-backs take on what was sent: PLU 2 is no longer open and PLU 1 is zero-or-open.
    EXPECT_EQ(image.PluReadBacks[2].OpenPrice, 0);
    EXPECT_TRUE(image.PluReadBacks[1].ZeroOrOpen);
}

// A PLU the open-price pass is not concerned with still counts in the open
// section: it becomes a gap, not a value for the next PLU.
TEST_F(PluEncoders, DifferentialOpenPricePassGapsOverPricedPlus) {
    for (int n = 1; n <= 4; ++n)
        SetPlu(n, "A", n == 1 || n == 4 ? 0 : 100, 0, n == 1 || n == 4 ? 1 : 0);
    RegisterHoldsTheImage();
    image.PluReadBacks[1].OpenPrice = 0;
    image.PluReadBacks[4].OpenPrice = 0;
    // Only PLUs 1 and 4 need opening; PLUs 2 and 3 become gaps, so the second 1 lands on PLU 4.
    EXPECT_EQ(Differential(), (Lines{"616=", "1=", "1=", "=", "=", "1=", "XK"}));
}

TEST_F(PluEncoders, DifferentialGivesAnOpenPricePluNoPrice) {
    SetPlu(1, "A", 250, 0, 1);
    RegisterHoldsTheImage();
    image.PluReadBacks[1] = {true, true, 1, 0, 0, 0, ""};
    // The register already has PLU 1 open at price 0, so nothing is sent and the image's price 250
    // drops to 0.
    EXPECT_EQ(Differential(), Lines{});
    EXPECT_EQ(image.Plus[1].Price, 0);
}

struct FieldCase {
    const char* name;
    void (*change)(PluReadBack&);
    Lines expected;
};

class DifferentialFields : public PluEncoders, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(DifferentialFields, EachFieldHasItsSection) {
    image.Model.BarCodeEnabled = true;
    image.Credentials.Password = "9=";
    SetPlu(1, "A", 10, 2, 0, 1, "123456");
    SetPlu(2, "B", 20, 1, 0, 0, "");
    RegisterHoldsTheImage();
    // Only PLU 2's read-back changes, so each case expects one section starting at PLU 2, with 9=
    // after the code.
    GetParam().change(image.PluReadBacks[2]);
    EXPECT_EQ(Differential(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DifferentialFields,
    ::testing::Values(
        FieldCase{"Price", [](PluReadBack& r) { r.Price = 21; }, {"612=9=", "2=", "20=", "XK"}},
        FieldCase{
            "Department", [](PluReadBack& r) { r.MajorDept = 0; }, {"613=9=", "2=", "2=", "XK"}},
        FieldCase{
            "SingleItem", [](PluReadBack& r) { r.SingleItem = 1; }, {"614=9=", "2=", "0=", "XK"}},
        // A code the image no longer has is cleared with the code 0.
        FieldCase{"BarCodeRemoved",
                  [](PluReadBack& r) { r.BarCode = "777"; },
                  {"617=9=", "2=", "0==", "XK"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluEncoders, DifferentialSectionsAreNamedForTheProgressDisplay) {
    SetPlu(1, "A", 10);
    SetPlu(2, "B", 20);
    RegisterHoldsTheImage();
    image.PluReadBacks[2].DescrSame = false;
    image.PluReadBacks[1].SingleItem = 1;
    ProgrammingFile file;
    WriteDifferentialPlu(file, Source());
    ASSERT_EQ(file.Sections().size(), 2u);
    // The number with each section is the running line count at its end: four description lines,
    // then four single-item lines, eight in all.
    EXPECT_EQ(file.Sections()[0], (ProgSectionEntry{"PLU Description", 4}));
    EXPECT_EQ(file.Sections()[1], (ProgSectionEntry{"PLU Single Item", 8}));
    EXPECT_EQ(file.ProgLineTotal(), 8);
}

TEST_F(PluEncoders, SinglePluEndsEachSectionOnItsValueLine) {
    image.Model.BarCodeEnabled = true;
    image.Credentials.Password = "12=";
    SetPlu(7, "AB", 1234, 9, 0, 1, "4006381333931");
    const ProgrammingFile file = BuildSinglePluFile(Source(), 7);
    // Each section takes two lines, the code with password and PLU number, then the value with XK;
    // AB goes out as 3435 and department 9, beyond the four, as 1.
    EXPECT_EQ(file.Lines(), (Lines{"611=12=7=", "3435=XK", "612=12=7=", "1234=XK", "613=12=7=",
                                   "1=XK", "614=12=7=", "1=XK", "617=12=7=", "4006381333931==XK"}));
    EXPECT_EQ(file.ProgLineTotal(), 10);
}

TEST_F(PluEncoders, SinglePluWithoutBarCodesOrOutsideTheTable) {
    SetPlu(1, "A", 5);
    // Without bar codes, four sections make eight lines; PLU 0 and 3501 give an empty file.
    EXPECT_EQ(BuildSinglePluFile(Source(), 1).Lines().size(), 8u);
    EXPECT_TRUE(BuildSinglePluFile(Source(), 0).Lines().empty());
    EXPECT_TRUE(BuildSinglePluFile(Source(), 3501).Lines().empty());
}

} // namespace
