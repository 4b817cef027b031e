/*
 * Exercises loading and saving of the ECR data file and its inventory file through
 * ConfigFileCommands, which works on the fixture's image, defaults, captions and scripted
 * operator. The argument-free calls ask questions, show a file dialog, report through the operator
 * and return a bool. The overloads taking a path skip all of that and return an optional error.
 * Tests check the image, its Modified and StockPresent flags, the remembered file and configDir,
 * and the folder's contents.
 */
#include "files/ConfigFileCommands.h"
#include "SampleImage.h"
#include "ScriptedOperator.h"
#include "TempFolder.h"
#include "common/CaptionTable.h"
#include "files/DataFileWriter.h"
#include "files/StartupDefaults.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

class ConfigFiles : public ::testing::Test {
  protected:
    // Members are built in declaration order, so dir exists before defaults reads its path, and
    // commands is built after everything it is handed. With PluInUse at 30, the inventory covers
    // PLUs 1 to 30.
    ConfigFiles()
        : image(SampleImage()), defaults(StartupDefaults::ForProgramDirectory(dir.Dir())),
          commands(*image, defaults, captions, ui) {
        image->PluInUse = 30;
    }

    TempFolder dir;
    CaptionTable captions;
    ScriptedOperator ui;
    std::unique_ptr<EcrConfigImage> image;
    StartupDefaults defaults;
    ConfigFileCommands commands;
};

TEST_F(ConfigFiles, SaveThenLoadRestoresTheImage) {
    // The typed name has no extension, so the saved file becomes shop.dat. With no current file
    // yet, the dialog proposes "*.dat".
    ui.WillChoose(dir.File("sub/shop"));
    std::filesystem::create_directories(dir.File("sub"));
    ASSERT_TRUE(commands.SaveConfigFile());
    EXPECT_EQ(ui.fileRequests[0].InitialName, "*.dat");
    EXPECT_EQ(commands.currentConfigFile(), dir.File("sub/shop.dat"));
    EXPECT_EQ(defaults.configDir, dir.File("sub/"));
    EXPECT_FALSE(image->Modified);
    EXPECT_FALSE(image->StockPresent);
    EXPECT_TRUE(dir.Exists("sub/shop.inv"));

    auto saved = std::make_unique<EcrConfigImage>(*image);
    // The inventory file holds the PLUs in use; a load zeroes the others.
    for (int n = 31; n <= 3500; ++n)
        saved->Plus[n].Stock = 0;
    image->Plus[3].Descr = "CHANGED";
    image->Plus[3].Stock = 0;
    image->Modified = true;
    // Modified data makes the load ask before overwriting, and the yes answer lets it reach the
    // dialog, which opens in the directory of the last save.
    ui.answers = {true};
    ui.WillChoose(dir.File("sub/shop.dat"));
    ASSERT_TRUE(commands.LoadConfigFile());
    EXPECT_EQ(ui.questions.back(), " OVERWRITE DATA IN MEMORY ? ");
    EXPECT_EQ(ui.fileRequests.back().InitialDir, dir.File("sub/"));
    EXPECT_TRUE(*image == *saved);
    EXPECT_EQ(image->Plus[3].Stock, saved->Plus[3].Stock);
}

TEST_F(ConfigFiles, SaveProposesTheCurrentFile) {
    ui.WillChoose(dir.File("shop.dat"));
    ASSERT_TRUE(commands.SaveConfigFile());
    ui.answers = {true};
    ui.WillChoose(dir.File("shop.dat"));
    ASSERT_TRUE(commands.SaveConfigFile());
    // The first save wrote a new file without asking. The second proposes that file and asks once
    // about overwriting it.
    EXPECT_EQ(ui.fileRequests[1].InitialName, dir.File("shop.dat"));
    EXPECT_EQ(ui.questions, (std::vector<std::string>{"Overwrite " + dir.File("shop.dat") + " ?"}));
}

TEST_F(ConfigFiles, AnsweringNoToTheOverwriteQuestionChangesNothing) {
    image->Modified = true;
    defaults.configDir = "/before/";
    ui.answers = {false};
    auto before = std::make_unique<EcrConfigImage>(*image);
    // Answering no ends the load before any dialog, so neither the image nor the remembered name
    // and directory change.
    EXPECT_FALSE(commands.LoadConfigFile());
    EXPECT_TRUE(ui.fileRequests.empty());
    EXPECT_TRUE(*image == *before);
    EXPECT_EQ(commands.currentConfigFile(), "");
    EXPECT_EQ(defaults.configDir, "/before/");
}

TEST_F(ConfigFiles, MissingFileSaysNotExistingButTakesTheName) {
    image->Modified = false;
    image->StockPresent = false;
    ui.WillChoose(dir.File("other/none.dat"));
    auto before = std::make_unique<EcrConfigImage>(*image);
    // Unmodified data means no question is asked. The missing file gets a not-existing message,
    // yet its name and directory are still taken.
    EXPECT_FALSE(commands.LoadConfigFile());
    EXPECT_TRUE(ui.questions.empty());
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_EQ(ui.infos[0], dir.File("other/none.dat") + "  NOT EXISTING ! ");
    EXPECT_EQ(commands.currentConfigFile(), dir.File("other/none.dat"));
    EXPECT_EQ(defaults.configDir, dir.File("other/"));
    EXPECT_TRUE(*image == *before);
}

TEST_F(ConfigFiles, DamagedFileIsReportedWithLineAndKeepsTheImage) {
    // The sixth line holds text where a number is due, so the message names that line.
    dir.Write(
        "bad.dat",
        "RevX 9 0 255 0 0 05 1 1 8 2000 24 5 20 0 0\r\nH1\r\nH2\r\nH3\r\nH4\r\nnot a number\r\n");
    image->Modified = false;
    image->StockPresent = true;
    ui.answers = {true};
    ui.WillChoose(dir.File("bad.dat"));
    auto before = std::make_unique<EcrConfigImage>(*image);
    EXPECT_FALSE(commands.LoadConfigFile());
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_EQ(ui.infos[0], dir.File("bad.dat") + ", line 6: Invalid numeric input");
    EXPECT_TRUE(*image == *before);
    EXPECT_TRUE(image->StockPresent);
}

TEST_F(ConfigFiles, SavingWithoutStockLeavesTheInventoryFileAlone) {
    dir.Write("shop.inv", "1\r\n2\r\n3\r\n");
    image->StockPresent = false;
    ui.WillChoose(dir.File("shop.dat"));
    ASSERT_TRUE(commands.SaveConfigFile());
    EXPECT_EQ(dir.Read("shop.inv"), "1\r\n2\r\n3\r\n");
}

TEST_F(ConfigFiles, InventoryGoesBesideTheDataFileNotAtTheFirstDot) {
    std::filesystem::create_directories(dir.File("data.v2"));
    dir.Write("data.inv", "do not touch");
    ui.WillChoose(dir.File("data.v2/shop.dat"));
    // The inventory name comes from the file name's own extension, not from the first dot in the
    // path.
    ASSERT_TRUE(commands.SaveConfigFile());
    EXPECT_TRUE(dir.Exists("data.v2/shop.inv"));
    EXPECT_EQ(dir.Read("data.inv"), "do not touch");
}

TEST_F(ConfigFiles, CancelledDialogChangesNothing) {
    auto before = std::make_unique<EcrConfigImage>(*image);
    EXPECT_FALSE(commands.SaveConfigFile());
    ui.answers = {true};
    EXPECT_FALSE(commands.LoadConfigFile());
    // Nothing is scripted to be chosen, so both dialogs are cancelled, no file is written and
    // configDir keeps its startup value.
    EXPECT_EQ(ui.fileRequests.size(), 2u);
    EXPECT_TRUE(*image == *before);
    EXPECT_EQ(defaults.configDir, dir.Dir());
    EXPECT_EQ(dir.EntryCount(), 0u);
}

TEST_F(ConfigFiles, FailedSaveKeepsTheOldFileAndTheModifiedFlag) {
    dir.Write("shop.dat", "the previous data file");
    ui.answers = {true};
    ui.WillChoose(dir.File("shop.dat"));
    // A 1000-byte file-size limit makes the write fail. SIGXFSZ is ignored meanwhile because its
    // default action ends the process, and both are restored before any check runs.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    const bool savedOk = commands.SaveConfigFile();

    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(savedOk);
    EXPECT_EQ(dir.Read("shop.dat"), "the previous data file");
    EXPECT_TRUE(image->Modified);
    EXPECT_TRUE(image->StockPresent);
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_NE(ui.infos[0].find(dir.File("shop.dat")), std::string::npos);
    // The flags stay set because nothing was saved, and no file besides the old one is left in the
    // folder.
    EXPECT_EQ(dir.EntryCount(), 1u);
}

TEST_F(ConfigFiles, AChosenFileIsLoadedAndSavedWithoutAQuestion) {
    // Modified data and an existing file: the menu would ask twice.
    image->Modified = true;
    image->StockPresent = true;
    dir.Write("shop.dat", "the previous data file");
    const auto saved = std::make_unique<EcrConfigImage>(*image);
    // The path overload writes exactly what FormatDataFile gives for the image, clears both flags
    // and returns nullopt.
    ASSERT_EQ(commands.SaveConfigFile(dir.File("shop.dat")), std::nullopt);
    EXPECT_EQ(dir.Read("shop.dat"), FormatDataFile(*saved));
    EXPECT_FALSE(image->Modified);
    EXPECT_FALSE(image->StockPresent);

    image->Plus[3].Descr = "CHANGED";
    image->Modified = true;
    ASSERT_EQ(commands.LoadConfigFile(dir.File("shop.dat")), std::nullopt);
    EXPECT_EQ(image->Plus[3].Descr, saved->Plus[3].Descr);
    EXPECT_FALSE(image->Modified);
    EXPECT_TRUE(ui.questions.empty());
    EXPECT_TRUE(ui.infos.empty());
    EXPECT_TRUE(ui.fileRequests.empty());
}

TEST_F(ConfigFiles, AChosenFileThatWillNotOpenIsGivenBackNotShown) {
    std::filesystem::create_directories(dir.File("other"));
    const auto before = std::make_unique<EcrConfigImage>(*image);
    const auto error = commands.LoadConfigFile(dir.File("other/none.dat"));
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->NotOpened);
    // LoadFailureText builds the menu's message from the error, while the overload itself shows
    // nothing.
    EXPECT_EQ(LoadFailureText(*error, captions), dir.File("other/none.dat") + "  NOT EXISTING ! ");
    EXPECT_TRUE(ui.infos.empty());
    EXPECT_TRUE(*image == *before);
    // The name is taken all the same, as the menu takes it.
    EXPECT_EQ(commands.currentConfigFile(), dir.File("other/none.dat"));
    EXPECT_EQ(defaults.configDir, dir.File("other/"));
}

TEST_F(ConfigFiles, AFailedInventoryFileStillCountsTheDataAsSaved) {
    // A folder where the inventory file should go cannot be replaced by it.
    std::filesystem::create_directories(dir.File("shop.inv"));
    image->Modified = true;
    image->StockPresent = true;
    ui.WillChoose(dir.File("shop.dat"));
    // The data file is written and Modified is cleared, but one message is shown, starting with
    // the inventory path.
    EXPECT_TRUE(commands.SaveConfigFile());
    EXPECT_EQ(dir.Read("shop.dat"), FormatDataFile(*image));
    EXPECT_FALSE(image->Modified);
    // The counters are not on disk: they still wait to be saved.
    EXPECT_TRUE(image->StockPresent);
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_EQ(ui.infos[0].rfind(dir.File("shop.inv") + ": ", 0), 0u) << ui.infos[0];
    EXPECT_EQ(dir.EntryCount(), 2u);

    // The path overload reports this as an error, from which DataFileWritten tells that the data
    // file itself was written.
    const auto error = commands.SaveConfigFile(dir.File("shop.dat"));
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(DataFileWritten(error, dir.File("shop.dat")));
}

} // namespace
