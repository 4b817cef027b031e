/*
 * Tests the helpers behind the file dialog: the filter string built from captions, the pattern
 * actually used, the extension added to a typed name, and the directory part of a path. ChooseFile
 * asks a ScriptedOperator. WillChoose queues the path and filter index the operator will return,
 * and fileRequests records each dialog it was shown.
 */
#include "files/ChooseFile.h"
#include "ScriptedOperator.h"
#include "common/CaptionTable.h"

#include <gtest/gtest.h>

namespace {

// Each of the three known patterns gets its own caption followed by the all-files pair, while any
// other pattern gets only the all-files pair.
TEST(FileDialogFilter, KnownKindsComeFirst) {
    const CaptionTable captions;
    EXPECT_EQ(FileDialogFilter(captions, "*.dat"),
              "Ecr Data File (*.dat)|*.dat|All files (*.*)|*.*");
    EXPECT_EQ(FileDialogFilter(captions, "*.txt"), "Text File (*.txt)|*.txt|All files (*.*)|*.*");
    EXPECT_EQ(FileDialogFilter(captions, "*.dbf"),
              "Articles File (*.dbf)|*.dbf|All files (*.*)|*.*");
    EXPECT_EQ(FileDialogFilter(captions, "*.csv"), "All files (*.*)|*.*");
}

// Caption 158 gives the .dat description, and the whole filter is cut to 80 characters, so a
// 90-character description leaves no room even for the first separator.
TEST(FileDialogFilter, CutToEightyCharacters) {
    CaptionTable captions;
    captions.SetCaption(158, std::string(90, 'D'));
    EXPECT_EQ(FileDialogFilter(captions, "*.dat"), std::string(80, 'D'));
}

// Only a pattern starting with a star is kept; anything else, empty included, falls back to
// "*.dat".
TEST(EffectivePattern, OnlyStarPatternsCount) {
    EXPECT_EQ(EffectivePattern("*.txt"), "*.txt");
    EXPECT_EQ(EffectivePattern(""), "*.dat");
    EXPECT_EQ(EffectivePattern("report.txt"), "*.dat");
}

struct ChoiceCase {
    const char* name;
    std::string typed;
    int filter;
    std::string pattern;
    std::string chosen;
};

// Filter index 0 is the pattern's own entry, and a name whose last component has no dot then gets
// the pattern's extension. Index 1, all files, keeps the name as typed. A path over 100 characters
// is not shortened, and an empty pattern adds nothing.
TEST(ChooseFile, ExtensionRule) {
    const std::string longDir = "/home/shop/" + std::string(100, 'd') + "/";
    const ChoiceCase cases[] = {
        {"typed without extension", "/srv/shop", 0, "*.dat", "/srv/shop.dat"},
        {"all files selected", "/srv/shop", 1, "*.dat", "/srv/shop"},
        {"typed with extension", "/srv/shop.old", 0, "*.dat", "/srv/shop.old"},
        {"dot only in a directory", "/home/a/.config/shop", 0, "*.dat", "/home/a/.config/shop.dat"},
        {"text pattern", "/srv/report", 0, "*.txt", "/srv/report.txt"},
        {"long names are kept whole", longDir + "shop", 0, "*.dat", longDir + "shop.dat"},
        {"no star pattern, no extension", "/srv/shop", 0, "", "/srv/shop"},
    };
    const CaptionTable captions;
    for (const auto& c : cases) {
        ScriptedOperator ui;
        ui.WillChoose(c.typed, c.filter);
        EXPECT_EQ(ChooseFile(ui, captions, "/srv/", "", c.pattern, "s"), c.chosen) << c.name;
    }
}

TEST(ChooseFile, DialogGetsModeFilterDirectoryAndName) {
    const CaptionTable captions;
    ScriptedOperator ui;
    ui.WillChoose("/srv/a.dat");
    ui.WillChoose("/srv/b.dat");
    // Mode "o" opens and "s" saves, and the filter follows the pattern given, not the one used
    // before.
    ChooseFile(ui, captions, "/srv/", "", "*.dat", "o");
    ChooseFile(ui, captions, "/data/", "shop.dat", "*.txt", "s");
    ASSERT_EQ(ui.fileRequests.size(), 2u);
    EXPECT_EQ(ui.fileRequests[0].Mode, FileDialogMode::Open);
    EXPECT_EQ(ui.fileRequests[0].Filter, "Ecr Data File (*.dat)|*.dat|All files (*.*)|*.*");
    EXPECT_EQ(ui.fileRequests[0].InitialDir, "/srv/");
    EXPECT_EQ(ui.fileRequests[1].Mode, FileDialogMode::Save);
    EXPECT_EQ(ui.fileRequests[1].InitialDir, "/data/");
    EXPECT_EQ(ui.fileRequests[1].InitialName, "shop.dat");
    EXPECT_EQ(ui.fileRequests[1].Filter, "Text File (*.txt)|*.txt|All files (*.*)|*.*");
}

// No choice is scripted, so the dialog ends without a name and ChooseFile gives an empty string.
TEST(ChooseFile, CancelGivesNothing) {
    const CaptionTable captions;
    ScriptedOperator ui;
    EXPECT_EQ(ChooseFile(ui, captions, "/srv/", "", "*.dat", "o"), "");
}

// The result ends at the last separator and keeps it, and a bare name has no directory.
TEST(DirectoryOf, KeepsTheTrailingSeparator) {
    EXPECT_EQ(DirectoryOf("/home/shop/a.dat"), "/home/shop/");
    EXPECT_EQ(DirectoryOf("a.dat"), "");
    EXPECT_EQ(DirectoryOf("/a.dat"), "/");
}

} // namespace
