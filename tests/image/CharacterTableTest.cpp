/*
 * Tests CharacterTable, which is built from one line per station byte holding a numeric code text.
 * EncodeText sends characters out as these code texts, and RegisterByte, StationChar and
 * DecodeText map between station characters and register bytes. The cases here show a register
 * byte equal to the code number plus 31, so "34" gives 65 and "01" gives the blank 32.
 * LoadCharacterTable reads the lines from a file and reports through Complete and Problem whether
 * the file was full, short or missing. A fixture writes these files into a temporary directory.
 */
#include "IdentityTable.h"
#include "image/LoadCharacterTable.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace {

// The returned views point into text, so text must stay alive while FromLines reads them.
std::vector<std::string_view> Lines(const std::vector<std::string>& text) {
    return {text.begin(), text.end()};
}

TEST(CharacterTable, TextGoesOutAsCodeTextsAndComesBackByRegisterByte) {
    std::vector<std::string> text(256, "00");
    text['A'] = "34";
    text['B'] = "35";
    const CharacterTable table = CharacterTable::FromLines(Lines(text));
    EXPECT_EQ(table.EncodeText("AB"), "3435");
    EXPECT_EQ(table.RegisterByte('A'), 65);
    EXPECT_EQ(table.StationChar(65), 'A');
    EXPECT_EQ(table.DecodeText(std::string{65, 66}), "AB");
}

// 'a' and 'b' both claim code 40 (byte 71), and the earlier line must win the decode. Byte 32
// still decodes as a blank even though 'c' also maps there. Unmapped byte 200 reads as a blank as
// well.
TEST(CharacterTable, FirstLineWinsAndUnmappedBytesAndTheBlankReadAsBlank) {
    std::vector<std::string> text(256, "00");
    text['a'] = "40";
    text['b'] = "40";
    text['c'] = "01"; // claims the register's blank
    const CharacterTable table = CharacterTable::FromLines(Lines(text));
    EXPECT_EQ(table.StationChar(71), 'a');
    EXPECT_EQ(table.StationChar(32), ' ');
    EXPECT_EQ(table.StationChar(200), ' ');
    EXPECT_EQ(table.EncodeText("c"), "01");
}

TEST(CharacterTable, ShortTableSendsMissingCharactersAsBlanks) {
    std::vector<std::string> text(66, "00");
    text['A'] = "34";
    const CharacterTable table = CharacterTable::FromLines(Lines(text));
    EXPECT_EQ(table.EncodeText("AB"), "3401");
    EXPECT_EQ(table.RegisterByte('B'), 32);
    EXPECT_EQ(table.CodedLines(), 66);
}

// The line "x4" is not a number, so 'A' is sent as a blank and reported as the first bad line. The
// single digit "7" is accepted as is and gives byte 38.
TEST(CharacterTable, LineWithoutNumberIsBlankAndReported) {
    std::vector<std::string> text(256, "00");
    text['A'] = "x4";
    text['B'] = "7";
    const CharacterTable table = CharacterTable::FromLines(Lines(text));
    EXPECT_EQ(table.EncodeText("AB"), "017");
    EXPECT_EQ(table.RegisterByte('B'), 38);
    EXPECT_EQ(table.FirstBadLine(), 'A');
}

TEST(CharacterTable, WithoutAnyTableEverythingIsBlank) {
    const CharacterTable table;
    EXPECT_EQ(table.EncodeText("Hi"), "0101");
    EXPECT_EQ(table.DecodeText("Hi"), "  ");
}

class CharacterTableFile : public ::testing::Test {
  protected:
    // mkdtemp fills in the XXXXXX part of pattern in place and creates the directory.
    void SetUp() override {
        char pattern[] = "/tmp/chrtestXXXXXX";
        dir_ = mkdtemp(pattern);
    }
    void TearDown() override {
        std::remove(Path().c_str());
        rmdir(dir_.c_str());
    }
    std::string Path() const { return dir_ + "/ecrprog.chr"; }
    void Write(int lines) {
        std::ofstream out(Path(), std::ios::binary);
        for (int i = 0; i < lines; ++i)
            out << (i >= 32 && i <= 126 ? (i - 31 < 10 ? "0" : "") + std::to_string(i - 31) : "00")
                << "\r\n";
    }
    std::string dir_;
};

TEST_F(CharacterTableFile, CompleteFileLoadsWithoutComplaint) {
    Write(256);
    const CharacterTableLoad load = LoadCharacterTable(Path());
    EXPECT_TRUE(load.Complete);
    EXPECT_EQ(load.Problem, "");
    EXPECT_EQ(load.Table.EncodeText("A z"), "340191");
}

// 100 lines stop before 'z' (122), so 'z' falls back to "01".
TEST_F(CharacterTableFile, ShortFileIsReportedOnceAndStillUsable) {
    Write(100);
    const CharacterTableLoad load = LoadCharacterTable(Path());
    EXPECT_FALSE(load.Complete);
    EXPECT_NE(load.Problem.find("100 of 256"), std::string::npos) << load.Problem;
    EXPECT_EQ(load.Table.EncodeText("Az"), "3401");
}

TEST_F(CharacterTableFile, MissingFileIsReported) {
    const CharacterTableLoad load = LoadCharacterTable(Path());
    EXPECT_FALSE(load.Complete);
    EXPECT_NE(load.Problem.find(Path()), std::string::npos) << load.Problem;
    EXPECT_EQ(load.Table.EncodeText("A"), "01");
}

// The path comes from the VEMO_SHIPPED_CHARACTER_TABLE build definition. Printable ASCII must map
// to the same register byte, while the tab and 0xE9 carry code "00".
TEST(ShippedCharacterTable, MapsPrintableAsciiToItself) {
    const CharacterTableLoad load = LoadCharacterTable(VEMO_SHIPPED_CHARACTER_TABLE);
    ASSERT_TRUE(load.Complete) << load.Problem;
    EXPECT_EQ(load.Table.CodeText(' '), "01");
    EXPECT_EQ(load.Table.CodeText('~'), "95");
    EXPECT_EQ(load.Table.CodeText('\t'), "00");
    EXPECT_EQ(load.Table.CodeText(0xE9), "00");
    for (int c = 32; c <= 126; ++c) {
        EXPECT_EQ(load.Table.RegisterByte(static_cast<unsigned char>(c)), c);
        EXPECT_EQ(load.Table.StationChar(static_cast<uint8_t>(c)), static_cast<char>(c));
    }
}

} // namespace
