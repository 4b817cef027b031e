/*
 * ParseSearchCode skips anything before the first non-zero digit and takes the rest only if it is
 * all digits: "x0x9" gives "9", while "12a3" and " 45 " give nothing.
 */
#include "browse/SearchCode.h"

#include <gtest/gtest.h>

TEST(SearchCode, TakesTheTextFromItsFirstSignificantDigit) {
    const struct {
        const char* text;
        std::optional<std::string> code;
    } cases[] = {
        {"00123", "123"},       {"abc123", "123"},  {"12a3", std::nullopt},
        {"000", std::nullopt},  {"", std::nullopt}, {"1230", "1230"},
        {" 45 ", std::nullopt}, {"x0x9", "9"},      {"8000000000001", "8000000000001"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseSearchCode(c.text), c.code) << '"' << c.text << '"';
}
