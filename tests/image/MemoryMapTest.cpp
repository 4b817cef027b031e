/*
 * Checks the memory map reader: how keys are read, which block is chosen for a type, and that
 * nothing is found when no block fits. Block writes one block in the shape the parser reads: a key
 * line, a first base with seven values, a second base with six values, then one further value.
 */
#include "image/MemoryMap.h"

#include <gtest/gtest.h>

namespace {

std::string Block(const std::string& key, int base) {
    std::string text = key + "\r\n" + std::to_string(base) + "\r\n";
    for (int i = 1; i <= 7; ++i)
        text += std::to_string(base + 10 * i) + "\r\n";
    text += std::to_string(base + 1000) + "\r\n";
    for (int i = 1; i <= 6; ++i)
        text += std::to_string(base + 1000 + i) + "\r\n";
    text += "42\r\n";
    return text;
}

TEST(MemoryMap, KeysAreNumbersOrTwoCharacters) {
    // Two digits read as a plain number. A digit followed by a letter reads as first character *
    // 256 + second. A leading blank gives 0.
    EXPECT_EQ(MemoryMapKey("05"), 5);
    EXPECT_EQ(MemoryMapKey("0B"), '0' * 256 + 'B');
    EXPECT_EQ(MemoryMapKey("1A"), '1' * 256 + 'A');
    EXPECT_EQ(MemoryMapKey(" B"), 0);
}

// Type "0B" is 48 * 256 + 66 = 12354. The block keys are 0, 3, 12353 ("0A") and 12609 ("1A"), so
// the last key at or below the type is "0A". For "05" (5) the last such key is 3, whose base is
// 100.
TEST(MemoryMap, LastBlockAtOrBelowTheTypeWins) {
    const std::string content = Block("00 never", 1) + Block("03 first", 100) +
                                Block("0A letters", 200) + Block("1A too high", 300);
    const MemoryMap map = ParseMemoryMap(content, "0B");
    ASSERT_TRUE(map.Found);
    EXPECT_EQ(map.FirstBase, 200);
    EXPECT_EQ(map.FirstOffsets[0], 11);
    EXPECT_EQ(map.FirstOffsets[6], 71);
    EXPECT_EQ(map.SecondBase, 1200);
    EXPECT_EQ(map.SecondOffsets[5], 7);
    EXPECT_EQ(map.FurtherValue, 42);

    const MemoryMap numbered = ParseMemoryMap(content, "05");
    ASSERT_TRUE(numbered.Found);
    EXPECT_EQ(numbered.FirstBase, 100);
}

TEST(MemoryMap, NoMatchOrNoFileKeepsTheBuiltInLayout) {
    EXPECT_FALSE(ParseMemoryMap(Block("09 high", 1), "05").Found);
    // The block is cut to its first 20 characters, so an incomplete block counts as no match.
    EXPECT_FALSE(ParseMemoryMap(Block("03", 1).substr(0, 20), "05").Found);
    EXPECT_FALSE(LoadMemoryMap("/nonexistent/ecrprog.mem", "05").Found);
}

} // namespace
