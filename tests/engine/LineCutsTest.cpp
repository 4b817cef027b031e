#include "engine/LineCuts.h"

#include <gtest/gtest.h>

namespace {

TEST(LinesEndingInK, CountsTheLinesTheLinkCutsAtAK) {
    const struct {
        const char* message;
        int lines;
    } cases[] = {
        {"", 0},
        {"K", 1},
        {"K\"46424544\"150Q", 0},         // 15 bytes: one line
        {"K\"37384948524253\"25FP", 1},   // the quoted text goes to a line of its own
        {"3*K\"4642454446424544\"Q", 1},  // "3*K", then the quote
        {"0123456789ABCDEK0123", 1},      // cut at 16 bytes, right after the K
        {"0123456789ABCDEFK", 1},         // the K alone on the second line
        {"\"0123456789ABCDEFGHIJ\"K", 1}, // a quote longer than the window is cut there
        {"=KXK", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinesEndingInK(c.message), c.lines) << c.message;
}

TEST(LineCount, CountsTheLinesTheLinkSendsOneByOne) {
    const struct {
        const char* message;
        int lines;
    } cases[] = {
        {"", 1}, // a lone CR
        {"K506=K", 1},
        {"0123456789ABCDEF", 1},
        {"0123456789ABCDEFK", 2},
        {"K\"37384948524253\"25FP", 3}, // K, the quoted text, 25FP
        {"K1=505=K2=505=K3=505=K4=505=K5=505=K", 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LineCount(c.message), c.lines) << c.message;
}

} // namespace
