// The window's own backup at start: taken when the newest in the data
// folder's "backups/" is a day old, told in the status bar; a folder that
// cannot be written is told there too, and the station goes on.
#include "WindowFixture.h"

#include "backup/BackupArchive.h"
#include "backup/BackupRotation.h"

#include <QLabel>
#include <QRect>
#include <QStatusBar>
#include <QTimer>

namespace {

std::string StatusText(const TForm1& form) {
    return form.findChild<QLabel*>("StatusMessage")->text().toStdString();
}

// Where a widget of the status bar is drawn, in the bar's coordinates.
QRect InBar(const QStatusBar* bar, const QWidget* widget) {
    return QRect(widget->mapTo(bar, QPoint(0, 0)), widget->size());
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

// The backup at start is told before the window is first shown; its message
// must never be drawn over the date and time (nor the indicators), however
// long the archive's path, at a laptop's 1366x768 and through the ticks.
TEST_F(WindowFixture, TheBackupMessageNeverCoversTheDateAndTime) {
    folder.Write("backups/" + BackupFileName(std::time(nullptr) - 25 * 60 * 60), "");
    station = std::make_unique<Station>(folder.Dir(), folder.Dir(), ui, link, clock);
    form1 = std::make_unique<TForm1>(*station);
    portsForm = std::make_unique<TPortsForm>(*station);
    ecrSel = std::make_unique<TEcrSel>(*station, form1.get());
    form1->SetForms(portsForm.get(), ecrSel.get());
    ASSERT_TRUE(form1->BackupAtStart());
    form1->resize(1366, 768);
    form1->show();
    QStatusBar* bar = form1->statusBar();
    const auto* dateTime = form1->findChild<QLabel*>("DataOra");
    const auto* message = form1->findChild<QLabel*>("StatusMessage");
    ASSERT_TRUE(dateTime && message);
    const auto apart = [&] {
        // Qt draws a temporary message over the bar's widgets: there is none.
        if (!bar->currentMessage().isEmpty()) return false;
        if (!dateTime->isVisible() || !message->isVisible() || dateTime->text().isEmpty())
            return false;
        const QRect shown = InBar(bar, message);
        if (shown.intersects(InBar(bar, dateTime))) return false;
        for (int ecr = 1; ecr <= EcrCount; ++ecr)
            if (shown.intersects(InBar(bar, form1->Indicator(ecr)))) return false;
        return shown.right() < bar->width();
    };
    // Before the first tick, then after two.
    EXPECT_TRUE(PumpUntil([&] { return !dateTime->text().isEmpty(); }));
    EXPECT_TRUE(apart()) << StatusText(*form1);
    EXPECT_EQ(StatusText(*form1).rfind("Backup taken: ", 0), 0u) << StatusText(*form1);
    // Two of the one-second ticks, each of which redraws the clock.
    auto* second = form1->findChild<QTimer*>("Timer2");
    ASSERT_TRUE(second);
    int ticks = 0;
    QObject::connect(second, &QTimer::timeout, [&] { ++ticks; });
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 2; }, 3500));
    EXPECT_TRUE(apart());
    EXPECT_EQ(StatusText(*form1).rfind("Backup taken: ", 0), 0u) << "the message stays";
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
