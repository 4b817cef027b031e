// The PLU editor's columns: what each accepts and what storing it also sets.
#include "edit/PluEdit.h"

#include "image/EcrConfigImage.h"

#include <gtest/gtest.h>

namespace {

using namespace PluEdit;

// A 100-PLU model with 5 departments. PLU 7 is filled in, with department index 2, which is shown
// as 3.
class PluEditRules : public ::testing::Test {
  protected:
    void SetUp() override {
        image.Model.PluCount = 100;
        image.Model.DeptCount = 5;
        image.Model.ModelCode = "05";
        image.Plus[7].Descr = "BREAD";
        image.Plus[7].Price = 150;
        image.Plus[7].MajorDept = 2;
    }
    EcrConfigImage image;
};

TEST_F(PluEditRules, ColumnsAcceptTheirRangeOnly) {
    struct Case {
        int column;
        const char* text;
        bool accepted;
    };
    // Price takes 0 to 999999999 in digits only. The department must be between 1 and the model's
    // 5. A bar code may be empty or digits, and a description is free text.
    const Case cases[] = {
        {Price, "999999999", true},
        {Price, "1000000000", false},
        {Price, "-5", false},
        {Price, "12a", false},
        {Price, "0", true},
        {Price, "", false},
        {MajorDept, "5", true},
        {MajorDept, "6", false},
        {MajorDept, "0", false},
        {MajorDept, "1", true},
        {BarCode, "", true},
        {BarCode, "12x4", false},
        {BarCode, "4006381333931", true},
        {Description, "MILK 1L", true},
    };
    for (const Case& c : cases) {
        // A refused field must leave the whole image equal to this snapshot.
        EcrConfigImage before = image;
        const EditOutcome outcome = Commit(image, 7, c.column, c.text);
        EXPECT_EQ(outcome != EditOutcome::Invalid, c.accepted)
            << c.column << " \"" << c.text << '"';
        if (!c.accepted) {
            EXPECT_EQ(image, before) << "a refused field touched the image: " << c.text;
        }
    }
}

TEST_F(PluEditRules, VatCodeColumnFollowsTheModelAndVatFlags) {
    // With model "15" the third column is the VAT code. It accepts 1 to VatCount, and VatFlags 16
    // allows one more: 4 is accepted, 5 is not, and 0 never is.
    image.Model.ModelCode = "15";
    image.Model.VatCount = 3;
    struct Case {
        uint8_t flags;
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {0, "3", true}, {0, "4", false}, {16, "4", true}, {16, "5", false}, {16, "0", false}};
    for (const Case& c : cases) {
        image.Model.VatFlags = c.flags;
        EXPECT_EQ(Commit(image, 7, MajorDept, c.text) != EditOutcome::Invalid, c.accepted)
            << "flags " << int(c.flags) << " code " << c.text;
    }
    EXPECT_TRUE(ThirdColumnIsVat(image.Model));
}

TEST_F(PluEditRules, StoringSetsModifiedAndRaisesPluInUse) {
    // PluInUse only rises, to the highest PLU written: 7 leaves it at 20, and 42 raises it to 42.
    image.PluInUse = 20;
    EXPECT_EQ(Commit(image, 7, Price, "175"), EditOutcome::Stored);
    EXPECT_EQ(image.Plus[7].Price, 175);
    EXPECT_TRUE(image.Modified);
    EXPECT_EQ(image.PluInUse, 20) << "a lower PLU leaves PluInUse";

    EXPECT_EQ(Commit(image, 42, MajorDept, "4"), EditOutcome::Stored);
    EXPECT_EQ(image.Plus[42].MajorDept, 3) << "stored as the shown number less one";
    EXPECT_EQ(image.PluInUse, 42);

    EXPECT_EQ(Commit(image, 42, SingleItem, "1"), EditOutcome::Stored);
    EXPECT_EQ(image.Plus[42].SingleItem, 1);
    EXPECT_EQ(Commit(image, 42, Open, "1"), EditOutcome::Stored);
    EXPECT_EQ(image.Plus[42].OpenPrice, 1);
    // An empty bar code on a PLU whose bar code is empty is Unchanged.
    EXPECT_EQ(Commit(image, 42, BarCode, ""), EditOutcome::Unchanged)
        << "an empty bar code stays empty";
}

TEST_F(PluEditRules, RetypingTheSameValueSetsNothing) {
    // Every column takes both its shown text and the literal text with nothing stored; department
    // "3" matches the stored index 2.
    const struct {
        int column;
        const char* text;
    } cases[] = {
        {Description, "BREAD"}, {Price, "150"}, {MajorDept, "3"}, {SingleItem, "0"}, {BarCode, ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(Commit(image, 7, c.column, Shown(image, 7, c.column)), EditOutcome::Unchanged)
            << c.text;
        EXPECT_EQ(Commit(image, 7, c.column, c.text), EditOutcome::Unchanged) << c.text;
    }
    EXPECT_FALSE(image.Modified);
    EXPECT_EQ(image.PluInUse, 0);
}

TEST_F(PluEditRules, NoPluOutsideTheModelOrTheTableIsWritten) {
    // LastPlu caps the count at the table's 3500, so PLUs 3501 and 5000 are refused along with 0
    // and negatives. A count of 100 refuses 101.
    image.Model.PluCount = 5000; // a count no register has, from a hand-made file
    EcrConfigImage before = image;
    for (int plu : {0, -1, 3501, 5000})
        EXPECT_EQ(Commit(image, plu, Price, "1"), EditOutcome::Invalid) << plu;
    image.Model.PluCount = 100;
    EXPECT_EQ(Commit(image, 101, Price, "1"), EditOutcome::Invalid);
    image.Model.PluCount = 5000;
    // Equality with the snapshot shows that no refused PLU was written.
    EXPECT_EQ(image, before);
    EXPECT_EQ(LastPlu(image.Model), 3500);
}

} // namespace
