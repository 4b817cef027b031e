// The whole program as a newcomer meets it in the demo: the station's windows
// over the real link library, two emulated registers on pseudo-terminals.
#include "ScriptedOperator.h"
#include "TEcrSel.h"
#include "TForm1.h"
#include "TPortsForm.h"
#include "TempFolder.h"

#include "VemoInterf.h"
#include "engine/Station.h"
#include "engine/SystemClock.h"
#include "engine/VemoInterfLink.h"
#include "sim/RegisterEmulator.h"
#include "sim/SampleShop.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

// Polls the condition and, between checks, runs Qt's event loop for up to 10 ms at a time so
// timers and link reads move on. It returns true at once if the condition already holds, and false
// once more than deadlineMs have passed without it.
bool PumpUntil(const std::function<bool()>& condition, int deadlineMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > deadlineMs) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

TEST(StationWindowOverPty, RegistersComeOnLineAndAreRead) {
    TempFolder folder;
    // Puts the shipped character table in the temporary folder as ecrprog.chr, beside the ports
    // file written below. The station gets this same folder as both of its folders.
    std::filesystem::copy_file(VEMO_SHIPPED_CHARACTER_TABLE, folder.File("ecrprog.chr"));
    std::vector<vemo::sim::RegisterEmulator::RegisterSetup> setups;
    for (int n = 1; n <= 2; ++n)
        setups.push_back({vemo::sim::SampleShop::registerMemory(n), true});
    vemo::sim::RegisterEmulator emulator(std::move(setups));
    // The ports file points the station at the emulator's pseudo-terminals for registers 1 and 2.
    ASSERT_TRUE(emulator.writePortsFile(folder.Dir()));

    ScriptedOperator ui;
    VemoInterfLink link;
    SystemClock clock;
    {
        Station station(folder.Dir(), folder.Dir(), ui, link, clock);
        TForm1 form1(station);
        TPortsForm portsForm(station);
        TEcrSel ecrSel(station, &form1);
        form1.SetForms(&portsForm, &ecrSel);
        form1.resize(1000, 640);
        form1.show();

        ASSERT_TRUE(PumpUntil([&] { return station.Online(1) && station.Online(2); }, 15000));
        // Waits out the reads the station makes on its own once both registers are on line.
        // Otherwise the DumpActive waits below could see those reads instead of the one asked for
        // here.
        ASSERT_TRUE(PumpUntil(
            [&] { return !station.DumpActive() && station.requestList().Empty(); }, 15000));
        EXPECT_TRUE(form1.Indicator(1)->property("online").toBool());
        EXPECT_TRUE(form1.Indicator(2)->property("online").toBool());
        // Only two registers were set up, so the third indicator stays off line.
        EXPECT_FALSE(form1.Indicator(3)->property("online").toBool());

        // Get Data > PLU from register 2, as the operator does it, with the
        // byte log on.
        form1.findChild<QCheckBox*>("LogRxTx")->setChecked(true);
        form1.Action("PLU3")->trigger();
        ASSERT_TRUE(ecrSel.isVisible());
        ecrSel.RadioButton(2)->click();
        ecrSel.OkButton()->click();
        // The dump must first be seen starting. Without this, the next wait would pass at once,
        // before the request was handled.
        ASSERT_TRUE(PumpUntil([&] { return station.DumpActive(); }, 5000));
        ASSERT_TRUE(PumpUntil([&] { return !station.DumpActive(); }, 30000));
        vemo::sim::RegisterMemory memory = emulator.memory(2);
        ASSERT_FALSE(memory.plus.empty());
        // The register keeps descriptions at their full width of 11.
        std::string description = memory.plus[0].description;
        // The image's PLU table is read from index 1, the emulator's from index 0. For example,
        // "MILK" becomes "MILK" plus seven spaces, to match the stored width.
        description.resize(11, ' ');
        EXPECT_EQ(station.image().Plus[1].Descr, description);
        EXPECT_EQ(station.image().Plus[1].Price, memory.plus[0].price);
        EXPECT_TRUE(form1.Action("GetData1")->isEnabled());
        // The status text is compared exactly, including its trailing space.
        EXPECT_EQ(form1.MonitorValue(5)->text().toStdString(), "DUMP Completed ");

        // Configure > Departments to both registers: a department renamed in
        // the image reaches both.
        station.image().Departments[1].Descr = "FRESH FOOD";
        station.image().Departments[1].Price = 250;
        form1.Action("Departments4")->trigger();
        ASSERT_TRUE(ecrSel.isVisible());
        EXPECT_FALSE(ecrSel.OkButton()->isEnabled()); // a password is asked for
        ecrSel.PasswordEdit()->setText("0");
        // QLineEdit::setText does not emit textEdited, which Qt sends only for user edits. It is
        // emitted here so the dialog checks the password and enables OK.
        emit ecrSel.PasswordEdit()->textEdited("0");
        ASSERT_TRUE(ecrSel.OkButton()->isEnabled());
        ecrSel.OkButton()->click();
        ASSERT_TRUE(PumpUntil([&] { return station.ProgActive(); }, 5000));
        // The same two-step wait as for the dump, with a longer deadline because both registers
        // are programmed.
        ASSERT_TRUE(PumpUntil([&] { return !station.ProgActive(); }, 60000));
        for (int ecr : {1, 2}) {
            std::string name = emulator.memory(ecr).departments[0].description;
            // Trailing padding is trimmed before comparing with the name set in the image's
            // department 1.
            name.erase(name.find_last_not_of(' ') + 1);
            EXPECT_EQ(name, "FRESH FOOD") << "ECR " << ecr;
            EXPECT_EQ(emulator.memory(ecr).departments[0].price, 250u) << "ECR " << ecr;
        }
        EXPECT_TRUE(form1.Action("Configure1")->isEnabled());

        // Receipt lines as register 1 prints them.
        emulator.printReceiptLine(1, "MILK 1L           1.50");
        emulator.printReceiptLine(1, "TOTAL             1.50");
        ASSERT_TRUE(PumpUntil([&] { return form1.ReceiptList(1)->count() == 2; }, 5000));
        // The list shows each receipt line with two trailing spaces, compared exactly.
        EXPECT_EQ(form1.ReceiptList(1)->item(1)->text().toStdString(), "TOTAL             1.50  ");

        auto* byteLog = form1.findChild<QListWidget*>("ListBox1");
        ASSERT_NE(byteLog, nullptr);
        EXPECT_FALSE(byteLog->isHidden()); // shown once the log box is ticked
        EXPECT_GT(byteLog->count(), 10);
        // The byte log list has one row per line the station's byte log holds.
        EXPECT_EQ(byteLog->count(), static_cast<int>(station.byteLog().Lines().size()));

        // Pictures of the window for whoever looks at the test's output.
        const std::string out = VEMO_TEST_OUTPUT_DIR;
        form1.grab().save(QString::fromStdString(out + "/main_window.png"));
        form1.Tabs()->setCurrentIndex(2);
        form1.grab().save(QString::fromStdString(out + "/rs232_monitor.png"));
        // Answers yes to the quit question so that close goes ahead.
        ui.answers = {true};
        form1.close();
    }
    EcrClose(0);
}

} // namespace
