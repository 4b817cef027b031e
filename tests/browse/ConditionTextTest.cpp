#include "browse/ConditionText.h"

#include <gtest/gtest.h>

TEST(ConditionText, QuotesNamesAsIdentifiers) {
    const struct {
        const char* name;
        const char* quoted;
    } cases[] = {{"ArticlesIta.DBF", R"("ArticlesIta.DBF")"},
                 {R"(a"b)", R"("a""b")"},
                 {"", R"("")"},
                 {"x; drop", R"("x; drop")"}};
    for (const auto& c : cases)
        EXPECT_EQ(QuoteIdentifier(c.name), c.quoted) << c.name;
}

// Brackets and semicolons count only where SQL reads them as such.
TEST(ConditionText, RefusesOnlyWhatReachesPastTheCondition) {
    const struct {
        const char* condition;
        bool refused;
    } cases[] = {
        {"NAME = 'it''s ); ok'", false},
        {R"x("a"")" = 1)x", false},
        {"`a;)` = 1", false},
        {"[a)] = 1", false},
        {"1 -- ) ;", false},
        {"1 /* ) ; */ and (2)", false},
        {"((1)", false},           // unbalanced the other way: the engine says so
        {"'no end ) ;", false},    // an unterminated text: the engine says so
        {"1 -- x\n) or (1", true}, // the comment ends with its line
        {"(1))", true},
        {")(", true},
        {"1;", true},
        {"1 /* */ ; 2", true},
        {"'a' ; 'b'", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConditionShapeRefusal(c.condition).has_value(), c.refused) << c.condition;
}
