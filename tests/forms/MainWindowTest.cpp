// The main window as the operator sees it: captions, menus, indicators,
// the selection dialog, the ports form and closing.
#include "WindowFixture.h"

#include "QtOperator.h"

#include "StationPump.h"
#include "common/CaptionTable.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// Converts to std::string so gtest prints the captions readably when a comparison fails.
std::string Text(const QString& s) {
    return s.toStdString();
}

TEST_F(WindowFixture, MenusAndTabsCarryTheCaptions) {
    OpenWindows();
    // The comparison is exact, so the title's three leading blanks are part of the expected
    // caption.
    EXPECT_EQ(Text(form1->windowTitle()), "   Multiple ECR Management Program");
    struct Expect {
        const char* action;
        const char* text;
    };
    // Each pair names an action object and the caption it must carry. ASSERT_NE stops at a missing
    // action before text() would dereference it.
    for (Expect e : {Expect{"File1", "File"},
                     {"LoadConfFile", "Load Conf File"},
                     {"SelectPorts", "Select Ports"},
                     {"GetData1", "Get Data"},
                     {"PLU3", "PLU"},
                     {"PLU4", "PLU"},
                     {"Plu1", "PLU"},
                     {"PluPrices1", "PLU Prices"},
                     {"VATandOptions1", "VAT and Options"},
                     {"Abort1", "Abort"},
                     {"send11", "Total Sales"},
                     {"send31", "Departments"},
                     {"Exit1", "Exit"}}) {
        ASSERT_NE(form1->Action(e.action), nullptr) << e.action;
        EXPECT_EQ(Text(form1->Action(e.action)->text()), e.text) << e.action;
    }
    // Tab and label captions come from the same built-in table as the menu items.
    QTabWidget* tabs = form1->Tabs();
    EXPECT_EQ(Text(tabs->tabText(0)), "Monitor ECR 1-4");
    EXPECT_EQ(Text(tabs->tabText(1)), "Monitor ECR 5-8");
    EXPECT_EQ(Text(tabs->tabText(2)), "RS232 Monitor");
    EXPECT_EQ(Text(tabs->tabText(3)), "Reports");
    EXPECT_EQ(Text(form1->findChild<QLabel*>("Header5")->text()), "ECR 4");
    EXPECT_EQ(Text(form1->findChild<QLabel*>("Label29")->text()), "Ecr On Line");
    // Idle: transfers can start, Abort cannot; what later work brings is shown
    // but cannot be chosen yet.
    EXPECT_TRUE(form1->Action("GetData1")->isEnabled());
    // Abort is disabled while the station is idle. Once a register is chosen it is enabled, as the
    // read-selection test checks.
    EXPECT_FALSE(form1->Action("Abort1")->isEnabled());
    // No article table open: its items are not shown.
    EXPECT_FALSE(form1->Action("EditDataBase1")->isVisible());
    EXPECT_TRUE(form1->Action("Plu1")->isEnabled());
    EXPECT_TRUE(form1->Action("PLU3")->isEnabled());
    EXPECT_TRUE(form1->Action("PLU4")->isEnabled());
    // No currencies on this model: the tender items are hidden.
    EXPECT_FALSE(form1->Action("Tender1")->isVisible());
}

TEST_F(WindowFixture, CaptionsFileTranslatesAndHides) {
    // Builds Captions.txt from the built-in table for entries 0 to 222, one "n 'text'" line each,
    // ending in CRLF. Only the four entries changed below can alter the window.
    CaptionTable builtIn;
    std::string file;
    for (int n = 0; n <= 222; ++n) {
        std::string text = builtIn.Caption(n);
        // Entry 0 is expected to become the window title, and entry 81 the text of all three PLU
        // items.
        if (n == 0) text = "Gestione";
        if (n == 81) text = "Articolo";
        // Entries 49 and 222 are written as empty quotes. The test expects the emptied captions to
        // hide the LoadDatabase item and the second tab.
        if (n == 49 || n == 222) text.clear();
        file += std::to_string(n) + " '" + text + "'\r\n";
    }
    folder.Write("Captions.txt", file);
    OpenWindows();
    EXPECT_EQ(Text(form1->windowTitle()), "Gestione");
    for (const char* plu : {"Plu1", "PLU3", "PLU4"})
        EXPECT_EQ(Text(form1->Action(plu)->text()), "Articolo");
    EXPECT_FALSE(form1->Action("LoadDatabase")->isVisible());
    EXPECT_TRUE(form1->Tabs()->isTabVisible(0));
    EXPECT_FALSE(form1->Tabs()->isTabVisible(1));
}

TEST_F(WindowFixture, IndicatorsFollowTheOnlineState) {
    OpenWindows();
    BringOnline(2);
    form1->Refresh();
    QLabel* two = form1->Indicator(2);
    // An online indicator carries the "online" property, a bold font and "lime" in its style
    // sheet. Offline register 1 has neither, and its style sheet holds "#808080".
    EXPECT_TRUE(two->property("online").toBool());
    EXPECT_TRUE(two->font().bold());
    EXPECT_NE(two->styleSheet().indexOf("lime"), -1);
    QLabel* one = form1->Indicator(1);
    EXPECT_FALSE(one->property("online").toBool());
    EXPECT_FALSE(one->font().bold());
    EXPECT_NE(one->styleSheet().indexOf("#808080"), -1);
    // Silent for more than the on-line countdown: grey again.
    Seconds(7);
    form1->Refresh();
    EXPECT_FALSE(two->property("online").toBool());
    EXPECT_FALSE(two->font().bold());
}

TEST_F(WindowFixture, ReceiptLinesAndMonitorValuesAreShown) {
    OpenWindows();
    BringOnline(1);
    // The list shows the message without its leading "b", padded with trailing blanks, and only
    // register 1's list gets the line.
    Deliver(1, "bTOTAL 12.50");
    form1->Refresh();
    QListWidget* list = form1->ReceiptList(1);
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(Text(list->item(0)->text()), "TOTAL 12.50             ");
    EXPECT_EQ(form1->ReceiptList(2)->count(), 0);
    EXPECT_FALSE(form1->MonitorValue(10)->text().isEmpty()); // the identification
}

TEST_F(WindowFixture, MonitorBoxesSwitchTheByteLogAndTheReceiptCopy) {
    OpenWindows();
    // The byte log ListBox1 stays hidden until LogRxTx is checked. Once a register is online, the
    // log holds one row per line of the station's byteLog, starting with "Rx".
    auto* byteLog = form1->findChild<QListWidget*>("ListBox1");
    ASSERT_NE(byteLog, nullptr);
    EXPECT_TRUE(byteLog->isHidden());
    form1->findChild<QCheckBox*>("LogRxTx")->setChecked(true);
    EXPECT_FALSE(byteLog->isHidden());
    BringOnline(1);
    form1->Refresh();
    ASSERT_GT(byteLog->count(), 0);
    EXPECT_EQ(Text(byteLog->item(0)->text()), "Rx");
    EXPECT_EQ(byteLog->count(), static_cast<int>(station->byteLog().Lines().size()));
    form1->findChild<QCheckBox*>("LogRxTx")->setChecked(false);
    EXPECT_TRUE(byteLog->isHidden());

    // CheckBox1 turns on receipt saving, and Scontrino.txt is then expected to exist in the test
    // folder.
    form1->findChild<QCheckBox*>("CheckBox1")->setChecked(true);
    EXPECT_TRUE(station->receipts().SavingReceipts());
    EXPECT_TRUE(folder.Exists("Scontrino.txt"));
}

TEST_F(WindowFixture, FastTimerFollowsThePollInterval) {
    OpenWindows();
    QTimer* timer1 = form1->Pump()->Timer1();
    // Registers that merely idle: the loop turns slowly.
    clock.Advance(std::chrono::seconds(1));
    // After one second of fake time with no traffic the interval is expected to be 100. A fresh
    // message brings it to 5, and another quiet second returns it to 100.
    ASSERT_TRUE(PumpUntil([&] { return timer1->interval() == 100; }));
    // A register has just spoken: quick turns, for its next message.
    BringOnline(1);
    ASSERT_TRUE(PumpUntil([&] { return timer1->interval() == 5; }));
    clock.Advance(std::chrono::seconds(1));
    EXPECT_TRUE(PumpUntil([&] { return timer1->interval() == 100; }));
}

TEST_F(WindowFixture, ReadSelectionOffersTheOnlineRegisters) {
    OpenWindows();
    BringOnline(2);
    BringOnline(5);
    form1->Action("PLU3")->trigger();
    ASSERT_TRUE(ecrSel->isVisible());
    EXPECT_EQ(Text(ecrSel->windowTitle()), "Select ECR to Contact");
    // For a read, every register shows a radio button and no check box. Only the online registers,
    // 2 and 5, are enabled, and the first of them, 2, starts checked.
    for (int ecr = 1; ecr <= 8; ++ecr) {
        EXPECT_TRUE(ecrSel->RadioButton(ecr)->isVisibleTo(ecrSel.get())) << ecr;
        EXPECT_FALSE(ecrSel->CheckBox(ecr)->isVisibleTo(ecrSel.get())) << ecr;
        EXPECT_EQ(ecrSel->RadioButton(ecr)->isEnabled(), ecr == 2 || ecr == 5) << ecr;
        EXPECT_EQ(ecrSel->RadioButton(ecr)->isChecked(), ecr == 2) << ecr;
    }
    EXPECT_FALSE(ecrSel->PasswordEdit()->isVisibleTo(ecrSel.get()));
    // The operator picks register 5 instead: the choice stays single.
    ecrSel->RadioButton(5)->click();
    EXPECT_FALSE(ecrSel->RadioButton(2)->isChecked());
    EXPECT_TRUE(ecrSel->RadioButton(5)->isChecked());
    ecrSel->OkButton()->click();
    EXPECT_FALSE(ecrSel->isVisible());
    // OK records register 5 as the only and first selected register and leaves command 7002
    // pending, the one the PLU3 item asks for.
    EXPECT_TRUE(station->selection().selectedEcr[5]);
    EXPECT_FALSE(station->selection().selectedEcr[2]);
    EXPECT_EQ(station->selection().firstSelectedEcr, 5);
    EXPECT_EQ(station->PendingCommand(), 7002);
    // A register was chosen: the transfer menus give way to Abort.
    form1->Refresh();
    EXPECT_FALSE(form1->Action("GetData1")->isEnabled());
    EXPECT_TRUE(form1->Action("Abort1")->isEnabled());
}

TEST_F(WindowFixture, WriteSelectionAsksForThePassword) {
    OpenWindows();
    BringOnline(2);
    BringOnline(5);
    form1->Action("PLU4")->trigger();
    ASSERT_TRUE(ecrSel->isVisible());
    ASSERT_FALSE(ui.infos.empty());
    // The message is compared verbatim, spelling included.
    EXPECT_EQ(ui.infos.back(), "Be shure that ECR's have been zeroed!");
    EXPECT_FALSE(ecrSel->ServiceEdit()->isVisibleTo(ecrSel.get()));
    // For a write, every register shows a check box. The online registers 2 and 5 start both
    // checked and enabled; the others are unchecked and disabled.
    for (int ecr = 1; ecr <= 8; ++ecr) {
        EXPECT_TRUE(ecrSel->CheckBox(ecr)->isVisibleTo(ecrSel.get()));
        EXPECT_EQ(ecrSel->CheckBox(ecr)->isChecked(), ecr == 2 || ecr == 5) << ecr;
        EXPECT_EQ(ecrSel->CheckBox(ecr)->isEnabled(), ecr == 2 || ecr == 5) << ecr;
    }
    EXPECT_TRUE(ecrSel->PasswordEdit()->isVisibleTo(ecrSel.get()));
    // OK stays disabled while the password is empty. After "0" is typed, OK is enabled but the
    // stored password is still empty. After ten digits are typed, the edit keeps nine of them and
    // the stored password is those nine followed by "=".
    EXPECT_FALSE(ecrSel->OkButton()->isEnabled());
    QTest::keyClicks(ecrSel->PasswordEdit(), "0");
    EXPECT_TRUE(ecrSel->OkButton()->isEnabled());
    EXPECT_EQ(station->image().Credentials.Password, "");
    QTest::keyClick(ecrSel->PasswordEdit(), Qt::Key_Backspace);
    QTest::keyClicks(ecrSel->PasswordEdit(), "1234567890");
    EXPECT_EQ(Text(ecrSel->PasswordEdit()->text()), "123456789");
    EXPECT_EQ(station->image().Credentials.Password, "123456789=");
    // Cancel throws the command away.
    ecrSel->CancelButton()->click();
    // Cancel hides the dialog, drops the pending command and clears the selection of register 2.
    EXPECT_FALSE(ecrSel->isVisible());
    EXPECT_FALSE(station->CommandPending());
    EXPECT_FALSE(station->selection().selectedEcr[2]);

    // "Header" also asks for the service code, showing the last one.
    form1->Action("Header4")->trigger();
    ASSERT_TRUE(ecrSel->isVisible());
    EXPECT_TRUE(ecrSel->ServiceEdit()->isVisibleTo(ecrSel.get()));
    // The service edit is expected to show "0" here.
    EXPECT_EQ(Text(ecrSel->ServiceEdit()->text()), "0");
    ecrSel->OkButton()->click();
    // OK with both preselected registers leaves 4001 pending and sets targetsChosen.
    EXPECT_EQ(station->PendingCommand(), 4001);
    EXPECT_TRUE(station->selection().selectedEcr[2]);
    EXPECT_TRUE(station->selection().selectedEcr[5]);
    EXPECT_TRUE(station->selection().targetsChosen);
}

TEST_F(WindowFixture, PortsFormSavesAndReopens) {
    OpenWindows();
    form1->Action("SelectPorts")->trigger();
    ASSERT_TRUE(PumpUntil([&] { return portsForm->isVisible(); }));
    EXPECT_EQ(Text(portsForm->windowTitle()), "Ports and BAUD Rate Selection");
    // The name keeps the blank that separates it from the rate in the file.
    EXPECT_EQ(Text(portsForm->Porta(2)->text()), " /dev/ecr2");
    EXPECT_EQ(portsForm->Baud(3)->checkedId(), 3); // 38400
    EXPECT_EQ(portsForm->Baud(1)->checkedId(), 2); // 9600
    // Port 4 gets a name with a blank inside it and the 4800 button. The saved file writes each
    // port as a "rate name" line ending in CRLF, with the blank kept.
    portsForm->Porta(4)->setText("/dev/ec r4");
    portsForm->Baud(4)->button(1)->setChecked(true); // 4800
    // The opens list is cleared so only the reopens caused by SavePorts are counted.
    link.opens.clear();
    portsForm->SavePorts();
    EXPECT_FALSE(portsForm->isVisible());
    std::string saved = folder.Read("Ports.txt");
    EXPECT_NE(saved.find("4800 /dev/ec r4\r\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("38400 /dev/ecr3\r\n"), std::string::npos) << saved;
    // The reopen of channel 4 is expected at 4800 under the name "/dev/ecr4", without the blank
    // typed into the form.
    bool reopened = false;
    for (const auto& open : link.opens)
        if (open.channel == 4 && open.port == "/dev/ecr4" && open.lineConfig == 4800)
            reopened = true;
    EXPECT_TRUE(reopened);
}

TEST_F(WindowFixture, APortThatDoesNotOpenIsToldOnTheStatusBarUntilItOpens) {
    // The fake link refuses every port in failingPorts and reports the message from openProblems.
    // The status label shows that message prefixed with "ECR 2, ".
    const std::string denied = "/dev/ecr2: permission denied — add the user to the dialout group";
    link.failingPorts = {"/dev/ecr2"};
    link.openProblems["/dev/ecr2"] = denied;
    OpenWindows();
    auto* problem = form1->findChild<QLabel*>("PortProblem");
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->text(), QString::fromUtf8("ECR 2, " + denied));
    EXPECT_TRUE(problem->isVisible());

    // Once the port is allowed again and SavePorts reopens the links, the label is expected to
    // become empty.
    link.failingPorts.clear();
    form1->Action("SelectPorts")->trigger();
    ASSERT_TRUE(PumpUntil([&] { return portsForm->isVisible(); }));
    portsForm->SavePorts();
    EXPECT_TRUE(PumpUntil([&] { return problem->text().isEmpty(); })) << Text(problem->text());
}

TEST_F(WindowFixture, ClosingAsksFirstAndNoKeepsTheStationRunning) {
    OpenWindows();
    station->FastLoop(); // the start-up's reopen of the links
    // The closes list is cleared so only a close caused by quitting can show up.
    link.closes.clear();
    // The first close is answered No: close() returns false, the window stays open and no link is
    // closed. When the answer is Yes, the window closes and Default.txt is expected to exist.
    ui.answers = {false};
    EXPECT_FALSE(form1->close());
    EXPECT_TRUE(form1->isVisible());
    EXPECT_TRUE(link.closes.empty());
    ASSERT_FALSE(ui.questions.empty());
    EXPECT_EQ(ui.questions.back(), "Do you really want to quit?");
    ui.answers = {true};
    EXPECT_TRUE(form1->close());
    EXPECT_TRUE(folder.Exists("Default.txt"));
}

// The file dialog's entries: each name shows its patterns once, whether the
// caption already names them or not.
TEST(FileDialogFilters, EachEntryShowsItsPatternsOnce) {
    // Each filter is made of "|"-separated pairs of caption and patterns. Patterns split by ";"
    // are joined with blanks and added in parentheses, unless the caption already shows them.
    struct Case {
        const char* filter;
        QStringList entries;
    };
    const Case cases[] = {
        {"Articles File (*.dbf)|*.dbf|All files (*.*)|*.*",
         {"Articles File (*.dbf)", "All files (*.*)"}},
        {"Configuration Data|*.dat", {"Configuration Data (*.dat)"}},
        {"Reports|*.txt;*.csv", {"Reports (*.txt *.csv)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtFileFilters(c.filter), c.entries) << c.filter;
}

} // namespace
