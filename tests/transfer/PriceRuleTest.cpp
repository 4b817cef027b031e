/*
 * Exercises PriceRule. Parse turns a kind, an amount text and an optional ending into a rule, or
 * into a string saying why it refuses. Apply maps an old integer price to a new one, rounding ties
 * to even and then moving the result to the nearest value with the given ending. PlanReprice runs
 * a rule over chosen table rows and produces a ChangePlan whose Batch is then committed by
 * ApplyBatch.
 */
#include "TransferFixture.h"

#include "transfer/PriceRule.h"

namespace {

// Same unwrapping pattern as a parse helper: a refusal becomes a non-fatal failure, and a default
// PriceRule is returned so the test keeps running.
PriceRule Rule(PriceRule::Kind kind, const std::string& amount, const std::string& ending = {}) {
    auto rule = PriceRule::Parse(kind, amount, ending);
    if (auto* why = std::get_if<std::string>(&rule)) {
        ADD_FAILURE() << *why;
        return {};
    }
    return std::get<PriceRule>(rule);
}

// Worked endings: 10% of 1000 is 1100, whose nearest value ending in 9 is 1099. For 1232 the
// candidates are 1229 (3 away) and 1239 (7 away). For 1250 with "99", 1199 and 1299 are 50 away
// each, so it goes up. For 1224 with "50", 1250 is 26 away and 1150 is 74 away. For 3, the value
// -1 would be below zero, so 9 is taken.
TEST(PriceRule, NewPricesAreExactAndRoundedToTheEnding) {
    using K = PriceRule::Kind;
    struct Case {
        K kind;
        std::string amount, ending;
        // Prices are whole integers; expected is the exact result of Apply.
        int64_t old, expected;
    } cases[] = {
        {K::Percent, "10", "", 1000, 1100},
        {K::Percent, "7.5", "", 200, 215},
        {K::Percent, "0.5", "", 100, 100}, // 100.5 rounds to the even 100
        {K::Percent, "1.5", "", 100, 102}, // 101.5 rounds to the even 102
        {K::Percent, "-20", "", 999, 799}, // 799.2
        {K::Add, "-20", "", 150, 130},
        {K::Set, "199", "", 150, 199},
        {K::Percent, "10", "9", 1000, 1099},
        {K::Add, "0", "9", 1234, 1239}, // 1229 and 1239 are as near: up
        {K::Add, "0", "9", 1232, 1229},
        {K::Add, "0", "99", 1250, 1299},
        {K::Add, "0", "50", 1224, 1250},
        {K::Add, "0", "9", 3, 9}, // never below zero
        {K::Add, "0", "9", -3, -1},
        // A free article stays free: the ending is not a price of its own.
        {K::Percent, "5", "9", 0, 0},
        {K::Percent, "0", "99", 0, 0},
        {K::Add, "0", "9", 0, 0},
        {K::Add, "5", "9", 0, 9},
    };
    for (const Case& c : cases) {
        const PriceRule rule = Rule(c.kind, c.amount, c.ending);
        // Describe in the failure output shows the rule that produced the wrong price.
        EXPECT_EQ(rule.Apply(c.old), c.expected) << rule.Describe() << " of " << c.old;
    }
}

// Refused cases: a word, -100 percent, a fractional Add, a negative Set, an ending with a letter
// or with seven digits, "1-2", and an empty amount.
TEST(PriceRule, RefusesWhatDoesNotRead) {
    using K = PriceRule::Kind;
    struct Case {
        K kind;
        std::string amount, ending;
    } cases[] = {
        {K::Percent, "ten", ""}, {K::Percent, "-100", ""}, {K::Add, "1.5", ""}, {K::Set, "-1", ""},
        {K::Add, "5", "x9"},     {K::Add, "5", "1234567"}, {K::Add, "1-2", ""}, {K::Add, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(
            std::holds_alternative<std::string>(PriceRule::Parse(c.kind, c.amount, c.ending)))
            << c.amount << " " << c.ending;
}

TEST_F(TransferFixture, APriceChangeIsPlannedRowByRow) {
    WriteTable({{.code = "1001", .price = "150"},
                {.code = "2002", .price = "99999999"},
                {.code = "3003", .price = "0"}});
    auto table = Open();
    ASSERT_TRUE(table);
    // Plus 10 percent: 150 becomes 165. 99999999 becomes about 110 million, a figure with one
    // digit more than the price holds, so that row is refused. 0 stays 0 and is Unchanged.
    const ChangePlan plan =
        PlanReprice(*table, {0, 1, 2}, Rule(PriceRule::Kind::Percent, "10"), "PRICE>0");
    ASSERT_EQ(plan.Rows.size(), 3u);
    EXPECT_EQ(plan.Rows[0].Status, PlanStatus::Changed);
    EXPECT_EQ(plan.Rows[0].Changes[0].New, "165");
    EXPECT_EQ(plan.Rows[1].Status, PlanStatus::Refused);
    EXPECT_NE(Reasons(plan.Rows[1]).find("does not fit"), std::string::npos);
    EXPECT_EQ(plan.Rows[2].Status, PlanStatus::Unchanged);
    // The refused row is not applied; only the changed row's new price reaches the table.
    auto applied = table->ApplyBatch(plan.Batch());
    ASSERT_TRUE(std::holds_alternative<BatchOutcome>(applied));
    EXPECT_EQ(std::get<BatchOutcome>(applied).What, "reprice");
    EXPECT_EQ(table->Text(0, PriceField), "165");
}

} // namespace
