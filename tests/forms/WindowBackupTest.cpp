// The window's own backup at start: taken when the newest in the data
// folder's "backups/" is a day old, told in the status bar; a folder that
// cannot be written is told there too, and the station goes on.
#include "WindowFixture.h"

#include "backup/BackupArchive.h"
#include "backup/BackupRotation.h"

#include <QLabel>
#include <QStatusBar>

namespace {

std::string StatusText(const TForm1& form) {
    return form.statusBar()->currentMessage().toStdString();
}

TEST_F(WindowFixture, AtStartABackupWhenTheNewestIsADayOld) {
    // Yesterday's, more than a day ago.
    folder.Write("backups/" + BackupFileName(std::time(nullptr) - 25 * 60 * 60), "");
    OpenWindows();
    EXPECT_TRUE(form1->BackupAtStart());
    const std::string taken = "Backup taken: " + folder.Dir() + "backups/vemo-backup-";
    EXPECT_EQ(StatusText(*form1).rfind(taken, 0), 0u) << StatusText(*form1);
    EXPECT_EQ(BackupsIn(folder.Dir() + "backups/").size(), 2u);
    // A second start the same day: the newest is from just now.
    EXPECT_FALSE(form1->BackupAtStart());
    EXPECT_EQ(BackupsIn(folder.Dir() + "backups/").size(), 2u);
}

TEST_F(WindowFixture, ABackupFolderThatCannotBeWrittenIsToldAndTheStationGoesOn) {
    // A file where the folder should be: not writable even for root.
    folder.Write("backups", "not a folder");
    OpenWindows();
    EXPECT_FALSE(form1->BackupAtStart());
    EXPECT_EQ(StatusText(*form1).rfind("Backup not taken: ", 0), 0u) << StatusText(*form1);
    EXPECT_NE(StatusText(*form1).find("backups"), std::string::npos) << StatusText(*form1);
    // The station turns on: a register signs on and is shown on line.
    BringOnline(1);
    EXPECT_TRUE(PumpUntil([&] { return form1->Indicator(1)->property("online").toBool(); }));
}

} // namespace
