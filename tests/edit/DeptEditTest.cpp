// The departments editor's columns.
#include "edit/DeptEdit.h"

#include "image/EcrConfigImage.h"

#include <gtest/gtest.h>

namespace {

using namespace DeptEdit;

// Each test gets a fresh image in which department 2 holds known values, within a model of 8
// departments and 3 VAT codes, so the tests never see one another's commits.
class DeptEditRules : public ::testing::Test {
  protected:
    void SetUp() override {
        image.Model.DeptCount = 8;
        image.Model.VatCount = 3;
        image.Departments[2].Descr = "DAIRY";
        image.Departments[2].Price = 90;
        image.Departments[2].VatCode = 1;
        image.Departments[2].EntryLimit = 4;
    }
    EcrConfigImage image;
};

TEST_F(DeptEditRules, ColumnsAcceptTheirRangeOnly) {
    struct Case {
        uint8_t vatFlags;
        int column;
        const char* text;
        bool accepted;
    };
    // VatCode takes 1 to 3 for a VatCount of 3; with VatFlags 16 it takes 4 as well, but never 5
    // or 0. EntryLimit takes 0 to 9, Price any whole number from 0 up, and text with a trailing
    // letter is refused.
    const Case cases[] = {
        {0, VatCode, "3", true},       {0, VatCode, "4", false},         {16, VatCode, "4", true},
        {16, VatCode, "5", false},     {0, VatCode, "0", false},         {0, EntryLimit, "9", true},
        {0, EntryLimit, "10", false},  {0, EntryLimit, "-1", false},     {0, Price, "0", true},
        {0, Price, "999999999", true}, {0, Price, "-5", false},          {0, Price, "12a", false},
        {0, SingleItem, "1", true},    {0, Description, "CHEESE", true},
    };
    for (const Case& c : cases) {
        image.Model.VatFlags = c.vatFlags;
        EcrConfigImage before = image;
        EXPECT_EQ(Commit(image, 2, c.column, c.text) != EditOutcome::Invalid, c.accepted)
            << "column " << c.column << " \"" << c.text << "\" flags " << int(c.vatFlags);
        // A refused commit must leave the whole image as it was, Modified included, so the
        // comparison is against a copy taken before the commit.
        if (!c.accepted) {
            EXPECT_EQ(image, before);
        }
    }
}

TEST_F(DeptEditRules, StoresTheShownNumbersAndSetsModifiedOnlyOnChange) {
    // Feeding each column its own shown text back must count as no change. This only holds if
    // Shown and Commit use the same form for every column.
    for (int column = 1; column <= Columns; ++column)
        EXPECT_EQ(Commit(image, 2, column, Shown(image, 2, column)), EditOutcome::Unchanged)
            << column;
    EXPECT_FALSE(image.Modified);

    EXPECT_EQ(Commit(image, 2, VatCode, "3"), EditOutcome::Stored);
    EXPECT_EQ(image.Departments[2].VatCode, 2) << "held as the shown code less one";
    EXPECT_TRUE(image.Modified);
    EXPECT_EQ(Commit(image, 2, EntryLimit, "9"), EditOutcome::Stored);
    EXPECT_EQ(image.Departments[2].EntryLimit, 9);
}

TEST_F(DeptEditRules, ShowsEachColumnAsItsEditTakesIt) {
    image.Departments[2].SingleItem = 2; // any value but 0 is a ticked box
    // The image holds VatCode 1 and SingleItem 2, which are shown as "2" and "1": the code is
    // shown one higher, and the box only as ticked or not.
    const char* const shown[Columns] = {"DAIRY", "90", "2", "4", "1"};
    for (int column = 1; column <= Columns; ++column)
        EXPECT_EQ(Shown(image, 2, column), shown[column - 1]) << column;
}

TEST_F(DeptEditRules, NoDepartmentBeyondTheCountOrTheTable) {
    // Department 9 lies past the model's count of 8, so it is refused before any column rule is
    // checked.
    EXPECT_EQ(Commit(image, 9, Price, "1"), EditOutcome::Invalid) << "DeptCount 8";
    image.Model.DeptCount = 40; // a count no register has
    // LastDept caps a count above 16 at 16, so department 17 is refused. Department 0 is refused
    // too, as departments are counted from 1.
    EXPECT_EQ(LastDept(image.Model), 16);
    EXPECT_EQ(Commit(image, 17, Price, "1"), EditOutcome::Invalid);
    EXPECT_EQ(Commit(image, 0, Price, "1"), EditOutcome::Invalid);
    // None of the refused commits above may mark the image as modified.
    EXPECT_FALSE(image.Modified);
}

} // namespace
