/*
 * Checks how the model and type codes are found in the register's identification reply, and how
 * those codes fill in an EcrModel. The cases show that later default rows override earlier ones,
 * that model 11 has settings of its own, and that a model already set from a type read keeps
 * everything but its model code.
 */
#include "image/ModelDefaults.h"
#include "image/EcrModel.h"

#include <gtest/gtest.h>

namespace {

// The codes are taken from the last place where two digits are followed by a minus. A single digit
// or letters before the minus do not count, and with no match the codes fall back to "05" and
// "0B". A minus at the very end gives an empty type.
TEST(IdentificationCodes, LastGroupOfTwoDigitsAndAMinusWins) {
    const std::pair<std::string, IdentificationCodes> cases[] = {
        {"!ECR 3 NAME  12-0B    xx", {"12", "0B"}}, {"!NAME 08-1A then 11-2A ", {"11", "2A"}},
        {"!no group in this reply", {"05", "0B"}},  {"!one digit 8-1A only   ", {"05", "0B"}},
        {"!letters XY-1A only    ", {"05", "0B"}},  {"!at the very end 09-", {"09", ""}},
    };
    for (const auto& [reply, codes] : cases)
        EXPECT_EQ(FindIdentificationCodes(reply), codes) << reply;
}

struct DefaultsCase {
    std::string model;
    std::string type;
    int dept, plu, cashierLen, lineLen, headerLines;
};

TEST(ModelDefaults, RowsApplyInOrder) {
    // 08-0B ends with the same values as 05-0B, while 08-0A and 08-1A take model 08's shorter
    // cashier names and lines. 05-0C differs from 05-0B only in its 2000 PLUs.
    const DefaultsCase cases[] = {
        {"05", "1B", 5, 1500, 20, 24, 5},  {"05", "0B", 8, 1500, 20, 24, 5},
        {"05", "0C", 8, 2000, 20, 24, 5},  {"08", "0A", 16, 2000, 12, 15, 7},
        {"08", "1A", 16, 2000, 12, 15, 7}, {"09", "1A", 5, 2000, 14, 18, 7},
        {"11", "1A", 16, 2000, 14, 18, 7}, {"08", "0B", 8, 1500, 20, 24, 5},
    };
    for (const auto& c : cases) {
        EcrModel model;
        ApplyModelDefaults(model, {c.model, c.type});
        SCOPED_TRACE(c.model + "-" + c.type);
        EXPECT_EQ(model.ModelCode, c.model);
        EXPECT_EQ(model.DeptCount, c.dept);
        EXPECT_EQ(model.PluCount, c.plu);
        EXPECT_EQ(model.CashierNameLen, c.cashierLen);
        EXPECT_EQ(model.LineLen, c.lineLen);
        EXPECT_EQ(model.HeaderLineCount, c.headerLines);
    }
}

// EntryLimitEnabled is set first, so the test shows model 11 turning it off. The second model
// shows the start values of 9 VAT rates and 2 decimals being kept.
TEST(ModelDefaults, Model11SetsItsOwnVatDecimalsAndBarCodes) {
    EcrModel model;
    model.EntryLimitEnabled = true;
    ApplyModelDefaults(model, {"11", "0A"});
    EXPECT_EQ(model.VatCount, 5);
    EXPECT_EQ(model.AmountDecimals, 0);
    EXPECT_TRUE(model.BarCodeEnabled);
    EXPECT_FALSE(model.EntryLimitEnabled);

    EcrModel other;
    ApplyModelDefaults(other, {"09", "0A"});
    EXPECT_EQ(other.VatCount, 9);
    EXPECT_EQ(other.AmountDecimals, 2);
    EXPECT_FALSE(other.BarCodeEnabled);
}

// Department and PLU counts stay as set. LineLen stays at its start value of 24 instead of model
// 08's 15.
TEST(ModelDefaults, AfterATypeReadOnlyTheModelCodeIsTaken) {
    EcrModel model;
    model.SetFromTypeRead = true;
    model.DeptCount = 12;
    model.PluCount = 3000;
    ApplyModelDefaults(model, {"08", "1A"});
    EXPECT_EQ(model.ModelCode, "08");
    EXPECT_EQ(model.DeptCount, 12);
    EXPECT_EQ(model.PluCount, 3000);
    EXPECT_EQ(model.LineLen, 24);
}

} // namespace
