/*
 * Checks where the station takes its character table and captions from when it starts: the data
 * folder's own files are used first, the program folder's when the data folder has none, and with
 * no table at all the operator is told once and printed text comes back blank. Unlike
 * StationFixture::StartStation, which passes the data folder twice, StartWithProgramFolder gives
 * the Station a separate program folder.
 */
#include "StationFixture.h"

#include "common/BuiltInCaptions.h"

#include <gtest/gtest.h>

namespace {

// Captions 0 to 33 as shipped, but for "Connected".
std::string CaptionsWithConnectedAs(const std::string& word) {
    std::string text;
    // The loop stops before 33 so that the given word is the file's only caption 33, the one the
    // OnlineEcrs monitor line shows as "Connected"; each line is the number, a space, the quoted
    // text and CRLF.
    for (int n = 0; n < 33; ++n)
        text += std::to_string(n) + " '" +
                std::string(BuiltInCaptions()[static_cast<std::size_t>(n)]) + "'\r\n";
    return text + "33 '" + word + "'\r\n";
}

class StartUp : public StationFixture {
  protected:
    void StartWithProgramFolder() {
        station = std::make_unique<Station>(folder.Dir(), programFolder.Dir(), ui, link, clock);
        station->Start();
    }
    // Signs the register on without a type read, delivers a 'b' message and returns the last
    // receipt line, which shows the text after the character table has translated it.
    std::string ReceiptOf(int ecr) {
        BringOnline(ecr);
        Deliver(ecr, "bHELLO WORLD");
        return station->receipts().Lines(ecr).back();
    }
    TempFolder programFolder;
};

TEST_F(StartUp, ShippedFilesComeFromTheProgramFolderWhenTheDataFolderHasNone) {
    std::filesystem::remove(folder.File("ecrprog.chr"));
    programFolder.Write("ecrprog.chr", IdentityTableFile());
    programFolder.Write("Captions.txt", CaptionsWithConnectedAs("Collegato"));
    StartWithProgramFolder();
    EXPECT_TRUE(ui.infos.empty());
    EXPECT_EQ(ReceiptOf(1).substr(0, 11), "HELLO WORLD");
    EXPECT_EQ(station->monitor().Line(MonitorLine::OnlineEcrs), "Collegato");
}

TEST_F(StartUp, TheDataFoldersOwnFilesComeFirst) {
    programFolder.Write("Captions.txt", CaptionsWithConnectedAs("Collegato"));
    folder.Write("Captions.txt", CaptionsWithConnectedAs("Verbunden"));
    StartWithProgramFolder();
    EXPECT_EQ(station->monitor().Line(MonitorLine::OnlineEcrs), "Verbunden");
    // The data folder's file carries the built-in text for every caption but 33, so caption 10
    // still reads as shipped.
    EXPECT_EQ(station->Caption(10), "DUMP Completed ");
}

TEST_F(StartUp, NoCharacterTableIsToldOnceAndTextsComeBackBlank) {
    std::filesystem::remove(folder.File("ecrprog.chr"));
    StartWithProgramFolder();
    ASSERT_EQ(ui.infos.size(), 1u);
    EXPECT_NE(ui.infos[0].find("ecrprog.chr"), std::string::npos) << ui.infos[0];
    // With no table, each of the 24 characters of the receipt line comes back as a space.
    EXPECT_EQ(ReceiptOf(1), std::string(24, ' '));
}

TEST_F(StartUp, TheStationStartsIdleWithNothingChosen) {
    StartStation();
    EXPECT_FALSE(station->DumpActive());
    EXPECT_TRUE(station->menus().GetDataEnabled());
    EXPECT_FALSE(station->menus().AbortEnabled());
    EXPECT_EQ(station->NextCommand(), 0);
    EXPECT_EQ(station->selection().firstSelectedEcr, 0);
    EXPECT_EQ(station->image().Credentials.ServiceCode, 0);
    EXPECT_EQ(station->image().Plus[1].Descr, "PLU   1");
    for (int ecr = 1; ecr <= EcrCount; ++ecr)
        EXPECT_FALSE(station->Online(ecr));
}

} // namespace
