// The messages editor's list: order, labels, widths, centring and the copy
// written back.
#include "edit/MsgEdit.h"

#include "image/EcrConfigImage.h"

#include <gtest/gtest.h>

namespace {

using namespace MsgEdit;

const Labels kLabels{"Header Line", "Current Trailer", "Alt. Trailer", "Cashier"};

class MsgEditRules : public ::testing::Test {
  protected:
    void SetUp() override {
        image.Model.HeaderLineCount = 4;
        image.Model.LineLen = 18;
        image.Model.CashierNameLen = 14;
        image.HeaderLines[1] = "MY SHOP";
        image.CashierNames[1] = "ANNA";
    }
    EcrConfigImage image;
};

TEST_F(MsgEditRules, ListOrderLabelsAndWidths) {
    const std::vector<Entry> list = BuildList(image, kLabels);
    ASSERT_EQ(list.size(), 35u);
    EXPECT_EQ(list[0].label, "Header Line 1");
    EXPECT_EQ(list[0].text, "MY SHOP");
    EXPECT_EQ(list[0].width, 18);
    EXPECT_EQ(list[4].label, "Current Trailer");
    EXPECT_EQ(list[5].label, "Alt. Trailer 1");
    EXPECT_EQ(list[15].label, "Cashier 1");
    EXPECT_EQ(list[15].text, "ANNA");
    EXPECT_EQ(list[15].width, 14);
    EXPECT_EQ(list[34].label, "Cashier 20");
}

TEST_F(MsgEditRules, WidthsAndCountsStayWithinTheImage) {
    image.Model.HeaderLineCount = 12; // beyond the eight lines the image holds
    image.Model.LineLen = 40;
    image.Model.CashierNameLen = 30;
    std::vector<Entry> list = BuildList(image, kLabels);
    EXPECT_EQ(list.size(), 39u);
    EXPECT_EQ(list[0].width, 24);
    EXPECT_EQ(list.back().width, 20);
    EcrConfigImage before = image;
    EXPECT_FALSE(WriteBack(image, list));
    EXPECT_EQ(image, before);
}

TEST_F(MsgEditRules, TheCopyReachesTheImageOnlyWhenWrittenBack) {
    std::vector<Entry> list = BuildList(image, kLabels);
    ASSERT_TRUE(SetText(list, 1, "YOUR SHOP"));
    EXPECT_EQ(image.HeaderLines[1], "MY SHOP");
    ASSERT_TRUE(SetText(list, 16, "BARBARA ELISABETH")); // 17 characters into 14
    EXPECT_EQ(list[15].text, "BARBARA ELISAB");
    EXPECT_FALSE(SetText(list, 2, "TAB\tTAB"));

    EXPECT_TRUE(WriteBack(image, list));
    EXPECT_EQ(image.HeaderLines[1], "YOUR SHOP");
    EXPECT_EQ(image.CashierNames[1], "BARBARA ELISAB");
    EXPECT_TRUE(image.Modified);

    image.Modified = false;
    EXPECT_FALSE(WriteBack(image, list)) << "written once";
    std::vector<Entry> untouched = BuildList(image, kLabels);
    EXPECT_FALSE(WriteBack(image, untouched));
    EXPECT_FALSE(image.Modified) << "an untouched list changes nothing";
}

// Lines of a file made for wider registers: shown cut, kept whole unless the
// operator changes them.
TEST_F(MsgEditRules, WiderLinesAreCutOnlyWhenChanged) {
    image.HeaderLines[1] = "TWENTY-FOUR COLUMNS WIDE";
    image.HeaderLines[2] = "ANOTHER 24-COLUMN HEADER";
    std::vector<Entry> list = BuildList(image, kLabels);
    EXPECT_EQ(list[0].Shown(), "TWENTY-FOUR COLUMN");
    ASSERT_TRUE(SetText(list, 1, "TWENTY-FOUR COLUMNS WIDE")); // cut to what was shown
    ASSERT_TRUE(SetText(list, 2, "ANOTHER 18-COLUMN HEADER"));
    EXPECT_EQ(list[1].text, "ANOTHER 18-COLUMN ");
    EXPECT_TRUE(WriteBack(image, list));
    EXPECT_EQ(image.HeaderLines[1], "TWENTY-FOUR COLUMNS WIDE");
    EXPECT_EQ(image.HeaderLines[2], "ANOTHER 18-COLUMN ");
}

// The image changed under the list (a file loaded, a read): the list shows
// the new texts and keeps what the operator changed and has not written back.
TEST_F(MsgEditRules, ARebuiltListKeepsTheEditsNotYetWrittenBack) {
    std::vector<Entry> list = BuildList(image, kLabels);
    ASSERT_TRUE(SetText(list, 2, "SECOND"));
    image.HeaderLines[1] = "NEW SHOP";
    image.CashierNames[1] = "BRUNO";
    list = Rebuild(image, kLabels, list);
    EXPECT_EQ(list[0].text, "NEW SHOP");
    EXPECT_EQ(list[1].text, "SECOND");
    EXPECT_EQ(list[15].text, "BRUNO");
    EXPECT_TRUE(WriteBack(image, list));
    EXPECT_EQ(image.HeaderLines[1], "NEW SHOP");
    EXPECT_EQ(image.HeaderLines[2], "SECOND");
    // Another header line count moves the entries: each edit stays with its
    // own text, and nothing is carried into the entry that now has its place.
    ASSERT_TRUE(SetText(list, 2, "THIRD"));  // header line 2
    ASSERT_TRUE(SetText(list, 16, "CARLA")); // cashier 1
    image.Model.HeaderLineCount = 2;
    list = Rebuild(image, kLabels, list);
    EXPECT_EQ(list[1].text, "THIRD");
    EXPECT_TRUE(list[1].edited);
    ASSERT_EQ(list[13].label, "Cashier 1");
    EXPECT_EQ(list[13].text, "CARLA");
    EXPECT_TRUE(list[13].edited);
    EXPECT_EQ(list[15].text, image.CashierNames[3]);
    EXPECT_FALSE(list[15].edited);
}

// The model changed after the list was built (a register signing on sets its
// own): the edits are written into their own texts, not refused.
TEST_F(MsgEditRules, AListOfAnotherModelIsWrittenBackByItsTexts) {
    std::vector<Entry> list = BuildList(image, kLabels); // four header lines
    ASSERT_TRUE(SetText(list, 2, "HIGH STREET"));
    ASSERT_TRUE(SetText(list, 4, "FOURTH LINE"));
    ASSERT_TRUE(SetText(list, 18, "MARIA")); // cashier 3
    image.Model.HeaderLineCount = 5;
    EXPECT_FALSE(WouldDropEdits(image, list));
    EXPECT_TRUE(WriteBack(image, list));
    EXPECT_EQ(image.HeaderLines[2], "HIGH STREET");
    EXPECT_EQ(image.HeaderLines[4], "FOURTH LINE");
    EXPECT_EQ(image.HeaderLines[5], "");
    EXPECT_EQ(image.CashierNames[3], "MARIA");
    EXPECT_TRUE(image.Modified);

    // Fewer header lines: the edit of the fourth has no entry in the new list.
    ASSERT_TRUE(SetText(list, 4, "CHANGED AGAIN"));
    image.Model.HeaderLineCount = 3;
    EXPECT_TRUE(WouldDropEdits(image, list));
    EXPECT_TRUE(WriteBack(image, list));
    EXPECT_EQ(image.HeaderLines[4], "CHANGED AGAIN") << "kept in the image's room for it";
}

TEST(MsgEditCenter, CentresWithinTheWidth) {
    struct Case {
        const char* text;
        int width;
        const char* centered;
    };
    const Case cases[] = {
        {"ABC", 18, "       ABC"},
        {"  ABC  ", 18, "       ABC"},
        {"ABCDEFGHIJKLMNOPQR", 18, "ABCDEFGHIJKLMNOPQR"},
        {"                  ", 18, "         "},
        {"AB", 5, " AB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Centered(c.text, c.width), c.centered) << '"' << c.text << '"';
}

} // namespace
