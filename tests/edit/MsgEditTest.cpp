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
    const std::vector<Entry> list = BuildList(image, kLabels);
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
    EXPECT_FALSE(WriteBack(image, BuildList(image, kLabels)));
    EXPECT_FALSE(image.Modified) << "an untouched list changes nothing";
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
