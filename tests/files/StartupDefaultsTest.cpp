/*
 * Checks how ReadDefaults and WriteDefaults move StartupDefaults and an EcrConfigImage to and from
 * Default.txt in a temporary program directory, and how Font.ini gives the font dialogs' font. The
 * fixture builds a fresh StartupDefaults for that directory and a fresh image on the heap, and
 * WriteLines puts the first lines of a six-line file in place before a test reads. Both calls give
 * no value on success: a read problem is a message string, and a write failure carries the file it
 * tried and a message.
 */
#include "files/StartupDefaults.h"
#include "TempFolder.h"
#include "image/EcrConfigImage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Defaults : public ::testing::Test {
  protected:
    // dir is declared before defaults, so it is already built when its directory is handed to
    // ForProgramDirectory; swapping the two fields would pass an unbuilt folder.
    Defaults() : defaults(StartupDefaults::ForProgramDirectory(dir.Dir())) {}

    void WriteLines(int count) {
        // In file order: the model line, article directory, article table, config directory,
        // report directory and receipt font; the tests expect 5, 16, "11" and 2000 to come from
        // the model line.
        const std::string lines[] = {"RevX 5 16 7 3 1 11 1 0 16 2000 18 7 14 0 0",
                                     "/srv/articles/",
                                     "articoli.dbf",
                                     "/srv/config/",
                                     "/srv/reports/",
                                     "Courier New"};
        std::string text;
        // count must stay between 0 and 6, and each line ends in CRLF as the station's files do.
        for (int n = 0; n < count; ++n)
            text += lines[n] + "\r\n";
        dir.Write("Default.txt", text);
    }

    TempFolder dir;
    StartupDefaults defaults;
    std::unique_ptr<EcrConfigImage> image = std::make_unique<EcrConfigImage>();
};

TEST_F(Defaults, StartValuesWithoutAFile) {
    // A missing Default.txt is not a problem: the directories stay at the program directory, the
    // table stays empty and the font stays "CourierCTT".
    EXPECT_EQ(ReadDefaults(defaults, *image), std::nullopt);
    EXPECT_EQ(defaults.articleDir, dir.Dir());
    EXPECT_EQ(defaults.articleTable, "");
    EXPECT_EQ(defaults.configDir, dir.Dir());
    EXPECT_EQ(defaults.reportDir, dir.Dir());
    EXPECT_EQ(defaults.receiptFontName, "CourierCTT");
    // On the heap like the image read: a temporary this large makes GCC 12 at
    // -O3 warn, falsely, of its uninitialised strings inside libstdc++.
    const auto untouched = std::make_unique<EcrConfigImage>();
    // The image must equal a fresh one, so no model field was changed by the failed read.
    EXPECT_TRUE(*image == *untouched);
}

TEST_F(Defaults, SixLines) {
    WriteLines(6);
    ASSERT_EQ(ReadDefaults(defaults, *image), std::nullopt);
    EXPECT_EQ(image->Model.VatCount, 5);
    EXPECT_EQ(image->Model.DeptCount, 16);
    EXPECT_EQ(image->Model.ModelCode, "11");
    EXPECT_EQ(defaults.articleDir, "/srv/articles/");
    EXPECT_EQ(defaults.articleTable, "articoli.dbf");
    EXPECT_EQ(defaults.configDir, "/srv/config/");
    EXPECT_EQ(defaults.reportDir, "/srv/reports/");
    EXPECT_EQ(defaults.receiptFontName, "Courier New");
}

// With no sixth line the font name keeps its start value rather than becoming empty.
TEST_F(Defaults, FiveLinesKeepTheFontName) {
    WriteLines(5);
    ASSERT_EQ(ReadDefaults(defaults, *image), std::nullopt);
    EXPECT_EQ(defaults.reportDir, "/srv/reports/");
    EXPECT_EQ(defaults.receiptFontName, "CourierCTT");
}

// A file of the model line alone still sets the model, empties both article entries and leaves the
// config and report directories at the program directory.
TEST_F(Defaults, OneLineEmptiesTheArticleTable) {
    WriteLines(1);
    ASSERT_EQ(ReadDefaults(defaults, *image), std::nullopt);
    EXPECT_EQ(image->Model.PluCount, 2000);
    EXPECT_EQ(defaults.articleDir, "");
    EXPECT_EQ(defaults.articleTable, "");
    EXPECT_EQ(defaults.configDir, dir.Dir());
    EXPECT_EQ(defaults.reportDir, dir.Dir());
    EXPECT_EQ(defaults.receiptFontName, "CourierCTT");
}

// The written file has six lines: the model line with Fiscal as 0, the program directory, an empty
// table, the config and report directories, and the empty font name.
TEST_F(Defaults, FiscalIsAlwaysWrittenAsZero) {
    image->Model.Fiscal = true;
    image->Model.ModelCode = "09";
    defaults.receiptFontName = "";
    ASSERT_EQ(WriteDefaults(defaults, *image), std::nullopt);
    EXPECT_EQ(dir.Read("Default.txt"), "RevX 9 0 255 0 0 09 0 0 9 3500 24 5 20 0 0\r\n" +
                                           dir.Dir() + "\r\n\r\n" + dir.Dir() + "\r\n" + dir.Dir() +
                                           "\r\n\r\n");

    auto next = std::make_unique<EcrConfigImage>();
    next->Model.Fiscal = true;
    StartupDefaults nextDefaults = StartupDefaults::ForProgramDirectory(dir.Dir());
    // The fresh image starts with Fiscal true, so reading it back as false shows the written 0 is
    // applied.
    ASSERT_EQ(ReadDefaults(nextDefaults, *next), std::nullopt);
    EXPECT_FALSE(next->Model.Fiscal);
    EXPECT_EQ(next->Model.ModelCode, "09");
    // An empty sixth line is read as an empty name, not replaced by "CourierCTT".
    EXPECT_EQ(nextDefaults.receiptFontName, "");
}

TEST_F(Defaults, RoundTrip) {
    image->Model.DeptCount = 12;
    image->Model.CurrencyCount = 3;
    image->Model.CurrenciesEnabled = true;
    defaults.articleTable = "art.dbf";
    defaults.receiptFontName = "DejaVu Sans Mono";
    ASSERT_EQ(WriteDefaults(defaults, *image), std::nullopt);
    auto next = std::make_unique<EcrConfigImage>();
    StartupDefaults nextDefaults = StartupDefaults::ForProgramDirectory(dir.Dir());
    ASSERT_EQ(ReadDefaults(nextDefaults, *next), std::nullopt);
    EXPECT_EQ(next->Model.DeptCount, 12);
    EXPECT_EQ(next->Model.CurrencyCount, 3);
    EXPECT_TRUE(next->Model.CurrenciesEnabled);
    EXPECT_EQ(next->Model.TotalKey, 'm');
    EXPECT_EQ(nextDefaults.articleTable, "art.dbf");
    EXPECT_EQ(nextDefaults.receiptFontName, "DejaVu Sans Mono");
}

TEST_F(Defaults, ModelLineBeyondTheTablesIsNotAppliedButTheRestIs) {
    dir.Write("Default.txt", "RevX 9 0 255 0 0 05 1 1 99 2000 24 5 20 0 0\r\n/a/\r\nb.dbf\r\n");
    const auto problem = ReadDefaults(defaults, *image);
    ASSERT_TRUE(problem);
    EXPECT_NE(problem->find("Default.txt, line 1"), std::string::npos) << *problem;
    EXPECT_EQ(image->Model.DeptCount, 9);
    EXPECT_EQ(defaults.articleTable, "b.dbf");
}

TEST_F(Defaults, FontIniGivesTheFontDialogsFont) {
    EXPECT_EQ(ReadDefaults(defaults, *image), std::nullopt);
    EXPECT_EQ(defaults.fontDialogFontName, "");
    // Only the first line of Font.ini is taken; the second is left unread.
    dir.Write("Font.ini", "Liberation Mono\r\nignored\r\n");
    EXPECT_EQ(ReadDefaults(defaults, *image), std::nullopt);
    EXPECT_EQ(defaults.fontDialogFontName, "Liberation Mono");
}

TEST_F(Defaults, WriteFailureIsReported) {
    WriteLines(6);
    // Default.txt is written into dataDir, so a folder that does not exist makes the write fail
    // and name the file it tried.
    defaults.dataDir = dir.File("missing-dir/");
    const auto error = WriteDefaults(defaults, *image);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->File, dir.File("missing-dir/Default.txt"));
    EXPECT_FALSE(error->Message.empty());
}

} // namespace
