// The on-line sale of the window's engine against a register emulated on a
// pseudo-terminal, over the real link library: the register types codes and
// carries out what the station answers.
#include "DbfBuilder.h"
#include "EmulatedShop.h"

#include "ScriptedOperator.h"
#include "articles/ArticleFields.h"
#include "browse/ArticleBrowser.h"
#include "common/CaptionTable.h"
#include "engine/SaleJob.h"
#include "sim/SampleShop.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;

// A description as the register receives it: its own bytes, which the
// shipped character table makes the same as the station's for printable
// ASCII.
std::string Quoted(const std::string& name) {
    return "\"" + name + "\"";
}

class SaleOverPty : public ::testing::Test, public EmulatedShop {
  protected:
    void SetUp() override {
        folder.Write("articles.dbf",
                     BuildArticleDbf({
                         {.code = "12345", .name = "MILK", .price = "150", .major = "2"},
                         {.code = "80000", .name = "BOTTLE", .price = "100", .link = "80001"},
                         {.code = "80001", .name = "DEPOSIT", .price = "25", .major = "9"},
                     }));
        Timing timing;
        timing.keepAlive = 300ms;
        // The deposit is on department 9: a register of 16 departments.
        vemo::sim::RegisterMemory till = vemo::sim::SampleShop::registerMemory(1);
        till.model.departmentCount = 16;
        till.resizeToModel();
        StartRegisters(SignOnAtPowerUp({till}), timing);
        ASSERT_TRUE(portsWritten);
        auto error = station->OpenArticles(folder.File("articles.dbf"));
        ASSERT_FALSE(error) << error->Describe();
        ASSERT_TRUE(RunUntil([&] { return AllOnLine(); }, 30s));
    }

    // Types the keys and runs the station until `count` bookings in all.
    bool Sell(const std::string& keys, std::size_t count) {
        emulator->typeKeys(1, keys);
        return RunUntil(
            [&] {
                for (BookedSale& sale : station->TakeBookedSales())
                    booked.push_back(std::move(sale));
                return booked.size() >= count;
            },
            30s);
    }

    // What the station sent the register after its sign-on and type read,
    // as one text: the link echoes the leading digits of a register's line
    // at once and cuts a reply into lines of at most 16 bytes.
    std::string Replies() const {
        std::string replies;
        for (const std::string& line : emulator->status(1).linesReceived)
            if (line.find('=') == std::string::npos) replies += line;
        return replies;
    }

    // What the register heard and said, for a failure's message.
    std::string Conversation() const {
        const auto status = emulator->status(1);
        std::string text = "register heard:";
        for (const std::string& line : status.linesReceived)
            text += " [" + line + "]";
        text += "\nbooked:";
        for (const BookedSale& sale : booked)
            text += " " + sale.booking.Code;
        return text + "\nreceipt lines sent: " + std::to_string(status.receiptLinesSent.size()) +
               ", refused: " + std::to_string(status.refusedSent) +
               ", entered: " + std::to_string(status.enteredSent);
    }

    std::vector<BookedSale> booked;
};

TEST_F(SaleOverPty, TheRegisterSellsTheTablesArticlesAndTheyAreBooked) {
    ASSERT_TRUE(Sell("12345I", 1)) << Conversation();
    ASSERT_TRUE(Sell("2*12345I", 2)) << Conversation();
    ASSERT_TRUE(Sell("80000I", 4)) << Conversation();
    EXPECT_EQ(Replies(), ("12345K" + Quoted("MILK") + "150Q" + "2K" + Quoted("MILK") + "2*150Q" +
                          "80000K" + Quoted("BOTTLE") + "100P" + "K" + Quoted("DEPOSIT") + "25FP"));
    ASSERT_EQ(booked.size(), 4u);
    EXPECT_EQ(booked[1].booking.Quantity, 2.0);
    EXPECT_EQ(booked[3].booking.Code, "80001");
    station->CloseArticles();
    const std::string disk = folder.Read("articles.dbf");
    EXPECT_EQ(FieldOnDisk(disk, 0, SoldQtyField), "3.000");
    EXPECT_EQ(FieldOnDisk(disk, 0, SoldAmtField), "450");
    EXPECT_EQ(FieldOnDisk(disk, 2, SoldQtyField), "1.000");
}

// The description reaches the register as its own bytes, and the register
// prints it on the receipt line the station then shows.
TEST_F(SaleOverPty, TheReceiptShowsTheDescriptionTheStationSent) {
    ASSERT_TRUE(Sell("12345I", 1)) << Conversation();
    const auto& lines = station->receipts().Lines(1);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().substr(0, 12), "MILK        ") << lines.back();
}

// A register that carries a message out only once the station's lone CR has
// told it the message is whole refuses the reply after that exchange: the
// booking made at its ready is taken back.
TEST_F(SaleOverPty, AReplyRefusedAfterTheLoneCrIsNotBooked) {
    ASSERT_TRUE(Sell("12345I", 1)) << Conversation();
    emulator->refuseNext(1, true);
    // The sale and its taking back, both in the bookings the station lists.
    ASSERT_TRUE(Sell("12345I", 3)) << Conversation();
    EXPECT_FALSE(booked[1].booking.Void) << Conversation();
    EXPECT_TRUE(booked[2].booking.Void) << Conversation();
    EXPECT_EQ(emulator->status(1).refusedSent, 1);
    station->CloseArticles();
    EXPECT_EQ(FieldOnDisk(folder.Read("articles.dbf"), 0, SoldQtyField), "1.000");
}

TEST_F(SaleOverPty, ACodeNotInTheTableIsTheRegistersOwnAndIsAdded) {
    emulator->typeKeys(1, "99999I");
    ASSERT_TRUE(RunUntil([&] { return Replies().find('K') != std::string::npos; }, 30s));
    EXPECT_EQ(Replies(), "99999K99999I");
    ASSERT_TRUE(station->Articles());
    EXPECT_TRUE(station->Articles()->FindCode("99999"));
    EXPECT_TRUE(station->TakeBookedSales().empty());
}

// The operator corrects the price of an article on the article tab while a
// register sells it: the sale and the price both reach the file.
TEST_F(SaleOverPty, AnEditOnTheArticleTabKeepsASaleBookedMeanwhile) {
    CaptionTable captions;
    ScriptedOperator ui;
    ArticleBrowser browser(*station->Articles(), captions, ui, "articles.dbf");
    ASSERT_TRUE(browser.EnterEditMode());
    const uint32_t milk = *station->Articles()->FindCode("12345");
    browser.SetCurrent(milk); // the grid stands on the row, the operator types
    ASSERT_TRUE(Sell("3*12345I", 1)) << Conversation();
    ASSERT_EQ(browser.SetField(milk, PriceField, 175.0), std::nullopt);
    station->CloseArticles();
    const std::string disk = folder.Read("articles.dbf");
    EXPECT_EQ(FieldOnDisk(disk, 0, PriceField), "175");
    EXPECT_EQ(FieldOnDisk(disk, 0, SoldQtyField), "3.000");
    EXPECT_EQ(FieldOnDisk(disk, 0, SoldAmtField), "450");
}

} // namespace
