#include "audit/JsonText.h"

#include <gtest/gtest.h>

namespace {

TEST(JsonText, QuotesWhatJsonMustEscape) {
    EXPECT_EQ(JsonText::Quote("a\"b\\c"), R"("a\"b\\c")");
    EXPECT_EQ(JsonText::Quote(std::string("line\nend\t\x01")), R"("line\u000aend\u0009\u0001")");
}

TEST(JsonText, EightBitTextBecomesUtf8) {
    // Windows-1252: the euro sign at 0x80, e-acute at 0xE9.
    EXPECT_EQ(JsonText::Quote("\x80 caf\xE9"), "\"\xE2\x82\xAC caf\xC3\xA9\"");
    // Text already in UTF-8 is kept as it is.
    EXPECT_EQ(JsonText::Quote("caf\xC3\xA9"), "\"caf\xC3\xA9\"");
}

TEST(JsonText, ReadsBackWhatItQuotes) {
    const std::string text = "a \"quoted\" \\ value\twith\ncontrols";
    const auto members =
        JsonText::ParseFlatObject("{\"k\":" + JsonText::Quote(text) + ",\"n\":12}");
    ASSERT_TRUE(members);
    EXPECT_EQ(members->at("k"), text);
    // A number member comes back as its text.
    EXPECT_EQ(members->at("n"), "12");
}

TEST(JsonText, RefusesWhatIsNoFlatObject) {
    // Refused: empty input, unclosed objects, trailing bytes, arrays, an unterminated string, a
    // duplicate key, unquoted keys, an unknown escape and a lone minus.
    for (const char* line : {"", "{", "{\"a\":1", "{\"a\":1}x", "{\"a\":[1]}", "{\"a\":\"x}",
                             "{\"a\":1,\"a\":2}", "{a:1}", "{\"a\":\"\\q\"}", "{\"a\":-}"})
        EXPECT_FALSE(JsonText::ParseFlatObject(line)) << line;
}

} // namespace
