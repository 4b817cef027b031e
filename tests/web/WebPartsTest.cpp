/*
 * Checks the web layer's standalone pieces without a server. TextPdf output is read back through
 * the external pdftotext tool. Money is tested for exact sums and strict parsing, and WebParams
 * for whole-string checks of dates, registers and station names. Cookie lookup is tested on a
 * WebRequest built by hand.
 */
#include "TempFolder.h"
#include "web/Money.h"
#include "web/TextPdf.h"
#include "web/WebExchange.h"
#include "web/WebParams.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(TextPdf, ReadsBackAsTheTextWithEveryPage) {
    TempFolder folder;
    // Mixes a backslash, CRLF endings and non-ASCII UTF-8 bytes, then appends 100 numbered lines.
    // The form feed check below relies on their count.
    std::string text = "TOTALS (day) \\ 12.50\r\nM\xC3\xBCsli \xE2\x82\xAC 3.00\r\n";
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i) + "\n";
    folder.Write("report.pdf", TextPdf(text, "Register 1, closing 7"));
    const std::string command = "pdftotext -layout " + folder.File("report.pdf") + " " +
                                folder.File("report.txt") + " 2>&1";
    // pdftotext must be installed; a nonzero exit fails the test rather than skipping it.
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string back = folder.Read("report.txt");
    EXPECT_NE(back.find("TOTALS (day) \\ 12.50"), std::string::npos) << back;
    EXPECT_NE(back.find("M\xC3\xBCsli \xE2\x82\xAC 3.00"), std::string::npos) << back;
    EXPECT_NE(back.find("line 99"), std::string::npos);
    // 102 lines, 72 a page.
    EXPECT_NE(back.find('\f'), std::string::npos);
}

TEST(Money, AddsWithoutRounding) {
    Money sum;
    for (const char* amount : {"12.50", "-0.05", "7", "0.125"})
        sum += *Money::Parse(amount);
    EXPECT_EQ(sum.Text(), "19.575");
    for (const char* bad : {"", "-", "1.2.3", "12,50", "1e5", "0x10"})
        EXPECT_FALSE(Money::Parse(bad)) << bad;
}

TEST(WebParams, DatesRegistersAndNumbersAreCheckedWhole) {
    std::string error;
    EXPECT_TRUE(WebParams::Date("2024-02-29", error));
    // 2023-02-29 does not exist. 1999-12-31 is a real date yet refused, so years below some limit
    // are refused. A trailing space or appended text also fails, because the whole string is
    // checked.
    for (const char* bad : {"2023-02-29", "2026-1-01", "2026-12-10 ", "1999-12-31", "20261210",
                            "2026-12-10' OR '1'='1"})
        EXPECT_FALSE(WebParams::Date(bad, error)) << bad;
    EXPECT_EQ(WebParams::Register("8", error), 8);
    // Only 1 to 8 pass: 0 and 9 fail, and signs, spaces or trailing characters are refused, not
    // trimmed.
    for (const char* bad : {"0", "9", "+1", " 1", "1 ", "01x", ""})
        EXPECT_FALSE(WebParams::Register(bad, error)) << bad;
    EXPECT_FALSE(WebParams::Station(std::string("shop\n1"), error));
    EXPECT_FALSE(WebParams::Station(std::string("\xFF\xFE"), error));
    EXPECT_TRUE(WebParams::Station("Caf\xC3\xA9 Nord", error));
    // A negative offset steps back across the month end, so the day before 2026-03-01 is
    // 2026-02-28.
    EXPECT_EQ(WebParams::DayAfter("2026-03-01", -1), "2026-02-28");
}

TEST(WebRequest, CookieIsFoundByItsWholeName) {
    WebRequest request;
    // other_vemo_session and vemo_sessionx both contain the name but must not match it. A name
    // that is not present at all gives an empty string.
    request.Headers["cookie"] = "other_vemo_session=bad; vemo_session=good; x=y";
    EXPECT_EQ(request.Cookie("vemo_session"), "good");
    request.Headers["cookie"] = "vemo_sessionx=bad";
    EXPECT_EQ(request.Cookie("vemo_session"), "");
}

} // namespace
