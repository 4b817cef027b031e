#include "ArticleText.h"

#include <gtest/gtest.h>

namespace {

// Each code page the table header can name reads its own bytes; one this Qt
// does not know falls back to Latin-1 rather than losing the text.
TEST(ArticleText, DecodesAndEncodesInTheTablesCodePage) {
    const struct {
        const char* codePage;
        const char* bytes;
        const char* text; // UTF-8
    } cases[] = {
        {"windows-1252",
         "CAF\xC9 \x80"
         "5",
         "CAFÉ €5"},
        {"IBM850", "CAF\x90 \x9A\xE1", "CAFÉ Üß"},
        {"IBM437", "\x81\xA4", "üñ"},
        {"windows-1250", "\x8A\xE8", "Šč"},
        {"no-such-page", "CAF\xC9", "CAFÉ"},
    };
    for (const auto& c : cases) {
        ArticleCodec codec(c.codePage);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(codec.Decode(c.bytes), text) << c.codePage;
        EXPECT_EQ(codec.Encode(text), c.bytes) << c.codePage;
        EXPECT_EQ(codec.EncodeExact(text), c.bytes) << c.codePage;
    }
}

TEST(ArticleText, ExactEncodingRefusesWhatThePageCannotHold) {
    EXPECT_EQ(ArticleCodec("IBM850").EncodeExact(QString::fromUtf8("5 €")), std::nullopt);
    EXPECT_EQ(ArticleCodec("windows-1252").EncodeExact(QString::fromUtf8("Ω")), std::nullopt);
    EXPECT_EQ(ArticleCodec("no-such-page").EncodeExact(QString::fromUtf8("€")), std::nullopt);
    EXPECT_EQ(ArticleCodec("windows-1252").EncodeExact(QString::fromUtf8("€")), "\x80");
}

} // namespace
