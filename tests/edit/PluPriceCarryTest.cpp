// A price change of the article table carried to the registers' PLUs with
// the same bar code.
#include "edit/PluPriceCarry.h"

#include <gtest/gtest.h>

namespace {

TEST(PluPriceCarry, SetsThePricesOfPlusWithTheArticlesBarCodes) {
    EcrConfigImage image;
    image.Plus[1] = {.Descr = "MILK", .Price = 150, .BarCode = "8001234567895"};
    image.Plus[2] = {.Descr = "BREAD", .Price = 90, .BarCode = "00042"}; // a short code, padded
    image.Plus[3] = {.Descr = "SOAP", .Price = 300, .BarCode = "4003"};
    image.Plus[4] = {.Descr = "OPEN", .Price = 0, .BarCode = ""};
    image.Plus[5] = {.Descr = "SAME", .Price = 500, .BarCode = "777"};
    const std::vector<CodePrice> prices = {
        {"8001234567895", 165}, // same code
        {"42", 99},             // the register pads it with zeros
        {"0000", 1},            // no code at all: matches nothing, not the empty one
        {"777", 500},           // unchanged: not counted
        {"900", 5000000000},    // does not fit a PLU price
        {"4003", -5},           // nor does a price below zero
    };
    EXPECT_EQ(CarryPricesToPlus(image, prices), (std::vector<int>{1, 2}));
    EXPECT_EQ(image.Plus[1].Price, 165);
    EXPECT_EQ(image.Plus[2].Price, 99);
    EXPECT_EQ(image.Plus[3].Price, 300);
    EXPECT_EQ(image.Plus[4].Price, 0);
    EXPECT_TRUE(image.Modified);
}

TEST(PluPriceCarry, NoPluWithTheCodesLeavesTheImageUnmodified) {
    EcrConfigImage image;
    image.Plus[1] = {.Descr = "MILK", .Price = 150, .BarCode = "8001234567895"};
    EXPECT_TRUE(CarryPricesToPlus(image, {{"123", 5}}).empty());
    EXPECT_FALSE(image.Modified);
}

} // namespace
