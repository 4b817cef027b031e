/*
 * Checks the caption table's built-in texts and how a captions file overrides them, entry by entry
 * in file order. LoadCaptionsFromText reads a string into a table, and LoadCaptions reads a file
 * and reports whether one was read.
 */
#include "TempFolder.h"
#include "common/CaptionTable.h"
#include "files/LoadCaptions.h"

#include <gtest/gtest.h>

namespace {

// The table holds entries 0 to 227, with entry 227 empty as shipped. Indexes outside that range,
// such as 228 or -1, give an empty string.
TEST(CaptionTable, BuiltInTextsAsShipped) {
    const CaptionTable captions;
    EXPECT_EQ(captions.Caption(0), "   Multiple ECR Management Program");
    EXPECT_EQ(captions.Caption(13), " OVERWRITE DATA IN MEMORY ? ");
    EXPECT_EQ(captions.Caption(14), " NOT EXISTING ! ");
    EXPECT_EQ(captions.Caption(30), "Reading VAT  :");
    EXPECT_EQ(captions.Caption(129), "These parameters are ECR model dependent. Any modification "
                                     "will be overridden upon ECR connection.");
    EXPECT_EQ(captions.Caption(195), "Be shure that ECR's have been zeroed!");
    EXPECT_EQ(captions.Caption(218), "Hourly Sales Detail ");
    EXPECT_EQ(captions.Caption(226), "Write on Fiscal Memory?");
    EXPECT_EQ(captions.Caption(227), "");
    EXPECT_EQ(captions.Caption(228), "");
    EXPECT_EQ(captions.Caption(-1), "");
}

struct CaptionsCase {
    const char* name;
    std::string file;
    std::vector<std::pair<int, std::string>> expected;
};

// A line with a pair of apostrophes fills the next entry with the text from its first to its last
// apostrophe, whatever surrounds it. So the leading "12" picks no entry, and entry 0 gets "Saving'
// 'now".
TEST(LoadCaptions, ApostropheRules) {
    const CaptionTable builtIn;
    const CaptionsCase cases[] = {
        {"first to last apostrophe",
         "12 'Saving' 'now'\r\n",
         {{0, "Saving' 'now"}, {1, "PLU Description"}}},
        {"short and unpaired lines use no entry",
         "''\r\nx'\r\n'' \r\n'Next'\r\n",
         {{0, ""}, {1, "Next"}, {2, "PLU Prices"}}},
        {"one line replaces only the caption",
         "'Gestione'",
         {{0, "Gestione"}, {1, "PLU Description"}}},
        {"lines without apostrophes are comments",
         "# header\n\n'A'\n  plain\n'B'\n",
         {{0, "A"}, {1, "B"}}},
        {"text keeps its blanks", "0 ' spaced  ' trailing\r\n", {{0, " spaced  "}}},
    };
    // In the second case only one of the three lines before 'Next' takes an entry, leaving entry 0
    // empty, so 'Next' lands in entry 1 and entry 2 keeps its built-in text.
    for (const auto& c : cases) {
        CaptionTable captions;
        LoadCaptionsFromText(captions, c.file);
        for (const auto& [entry, text] : c.expected)
            EXPECT_EQ(captions.Caption(entry), text) << c.name << ", entry " << entry;
    }
}

// Entries 0 to 221 get "x0" to "x221". The padded empty pair then takes entry 222 and hides its
// built-in text, while entry 223 keeps "Zeroize".
TEST(LoadCaptions, EmptyEntryHidesWhatItNames) {
    std::string file;
    for (int n = 0; n < 222; ++n)
        file += "'x" + std::to_string(n) + "'\r\n";
    file += "''  \r\n";
    CaptionTable captions;
    LoadCaptionsFromText(captions, file);
    EXPECT_EQ(captions.Caption(221), "x221");
    EXPECT_EQ(captions.Caption(222), "");
    EXPECT_EQ(captions.Caption(223), "Zeroize");
}

// Of 240 lines only the first 228 find an entry, so entry 228 still reads empty.
TEST(LoadCaptions, LinesBeyondTheTableAreIgnored) {
    std::string file;
    for (int n = 0; n < 240; ++n)
        file += "'T" + std::to_string(n) + "'\n";
    CaptionTable captions;
    LoadCaptionsFromText(captions, file);
    EXPECT_EQ(captions.Caption(227), "T227");
    EXPECT_EQ(captions.Caption(228), "");
}

// Without a file LoadCaptions returns false and the built-ins stay. With a file, only the two
// entries it fills change.
TEST(LoadCaptions, FromFileAndWithoutOne) {
    TempFolder dir;
    CaptionTable captions;
    EXPECT_FALSE(LoadCaptions(captions, dir.File("Captions.txt")));
    EXPECT_EQ(captions.Caption(0), "   Multiple ECR Management Program");
    dir.Write("Captions.txt", "0 'Gestione Casse'\r\n1 'Descrizione PLU'\r\n");
    EXPECT_TRUE(LoadCaptions(captions, dir.File("Captions.txt")));
    EXPECT_EQ(captions.Caption(0), "Gestione Casse");
    EXPECT_EQ(captions.Caption(1), "Descrizione PLU");
    EXPECT_EQ(captions.Caption(2), "PLU Prices");
}

} // namespace
