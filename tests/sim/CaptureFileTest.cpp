// Reading a capture that the link library wrote: the chunks of both sides in
// order, and a clear word for a file that cannot be played.
#include "sim/CaptureReplay.h"

#include <gtest/gtest.h>

namespace {

using vemo::sim::ParseCapture;

// Only the R and S lines carry bytes: the header comment and the open, blank and close lines give
// no chunk. line is the chunk's line in the file, 3 here, and R marks bytes from the register.
TEST(CaptureFile, ChunksOfBothSidesInOrder) {
    const auto file = ParseCapture("# vemo capture: ...\n"
                                   "0.000100 2 open /dev/pts/4\n"
                                   "0.000300 2 R 21540D !T.\r\n"
                                   "0.002000 2 S 0d .\n"
                                   "\n"
                                   "0.100000 2 close\n");
    ASSERT_EQ(file.error, "");
    ASSERT_EQ(file.chunks.size(), 2u);
    EXPECT_TRUE(file.chunks[0].fromRegister);
    EXPECT_EQ(file.chunks[0].channel, 2);
    EXPECT_EQ(file.chunks[0].bytes, "!T\r");
    EXPECT_EQ(file.chunks[0].line, 3);
    EXPECT_FALSE(file.chunks[1].fromRegister);
    EXPECT_EQ(file.chunks[1].bytes, "\r");
}

TEST(CaptureFile, WhatCannotBePlayedIsNamed) {
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "the capture holds no bytes"},
        {"0.1 1 open /dev/pts/1\n", "the capture holds no bytes"},
        {"0.1 1 R 0D .\nnonsense\n", "line 2: not a capture line"},
        {"0.1 1 X 0D .\n", "line 1: \"X\" is neither R nor S"},
        {"0.1 9 R 0D .\n", "line 1: channel 9 is not 1 to 8"},
        {"0.1 1 S 0D0 .\n", "line 1: the bytes are not in hex"},
        {"0.1 1 S 0G .\n", "line 1: the bytes are not in hex"},
    };
    // A file with only an open line counts as holding no bytes, and hex of odd length fails in the
    // same way as a non-hex digit.
    for (const auto& c : cases)
        EXPECT_EQ(ParseCapture(c.text).error, c.error) << c.text;
}

} // namespace
