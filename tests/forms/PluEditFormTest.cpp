// The PLU editor as the operator meets it: the page, Enter, "Wrong data",
// the panel that sends one PLU, and the read-only form under a transfer.
#include "WindowFixture.h"

#include "DumpBytes.h"
#include "StationInternals.h"
#include "StationPump.h"
#include "TPluEditForm.h"
#include "engine/StationState.h"
#include "engine/programming/ConfigureCommands.h"
#include "image/RequestRecords.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

// Column numbers as Field(row, column) takes them.
enum { Description = 1, Price = 2, MajorDept = 3, BarCode = 4, SingleItem = 6 };

// The tests send focus events by hand because the form checks and stores a field when it is left,
// or when the page moves, as the "Wrong data" tests show.
class PluEditFormTest : public WindowFixture {
  protected:
    // The PLU count is set before the menu action so the form is built for it, and the form must
    // come up visible.
    TPluEditForm* Open(int pluCount) {
        OpenWindows();
        station->image().Model.PluCount = pluCount;
        station->image().Model.DeptCount = 5;
        form1->Action("Plu1")->trigger();
        TPluEditForm* form = form1->PluEditForm();
        EXPECT_NE(form, nullptr);
        EXPECT_TRUE(form->isVisible());
        return form;
    }
    // Field returns a plain widget; the cast assumes the column holds a QLineEdit.
    QLineEdit* Edit(TPluEditForm* form, int row, int column) {
        return static_cast<QLineEdit*>(form->Field(row, column));
    }
    // What the field gets when the operator moves into it.
    static void Enter(QWidget* field) {
        // sendEvent delivers the event straight to the widget without changing real focus, so the
        // tests do not depend on window activation.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(field, &in);
    }
    static void Leave(QWidget* field) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
    }
    // Runs the posted events so that anything the form queued after a key press has happened
    // before the checks.
    static void Settle() { QApplication::processEvents(); }
};

// Return on row 15, the last row, with 100 PLUs: the page moves by one to start at PLU 2, and the
// cursor stays on row 15, which now holds PLU 16. The current row's panel has more text after the
// number, hence section().
TEST_F(PluEditFormTest, EnterMovesDownAndScrollsAtRowFifteen) {
    TPluEditForm* form = Open(100);
    Enter(form->Field(15, Price));
    QTest::keyClick(form->Field(15, Price), Qt::Key_Return);
    Settle();
    EXPECT_EQ(form->FirstPlu(), 2);
    EXPECT_EQ(form->ScrollBar()->value(), 2);
    EXPECT_EQ(form->CurrentRow(), 15);
    EXPECT_EQ(form->Panel(15)->text().section(' ', 0, 0), "16")
        << "the cursor stays on row 15, now PLU 16";
    EXPECT_EQ(form->Panel(1)->text(), "2");
}

// With 10 PLUs, rows past 10 are hidden. Return moves row 9 to row 10, and Return on PLU 10
// neither scrolls nor moves.
TEST_F(PluEditFormTest, EnterOnTheLastPluStays) {
    TPluEditForm* form = Open(10);
    EXPECT_FALSE(form->Field(11, Price)->isVisible());
    Enter(form->Field(9, Price));
    QTest::keyClick(form->Field(9, Price), Qt::Key_Return);
    EXPECT_EQ(form->CurrentRow(), 10);
    QTest::keyClick(form->Field(10, Price), Qt::Key_Return);
    Settle();
    EXPECT_EQ(form->FirstPlu(), 1);
    EXPECT_EQ(form->CurrentRow(), 10);
}

// Scrolling to 18 of 20 shows PLUs 18, 19 and 20 on rows 1 to 3 and hides rows 4 to 15.
TEST_F(PluEditFormTest, ScrollingNearTheEndShowsTheRowsLeft) {
    TPluEditForm* form = Open(20);
    form->ScrollBar()->setValue(18);
    EXPECT_EQ(form->FirstPlu(), 18);
    for (int row = 1; row <= TPluEditForm::Rows; ++row) {
        EXPECT_EQ(form->Panel(row)->isVisible(), row <= 3) << row;
        EXPECT_EQ(form->Field(row, Description)->isVisible(), row <= 3) << row;
    }
    EXPECT_EQ(form->Panel(3)->text().section(' ', 0, 0), "20");
    EXPECT_FALSE(form->Field(1, BarCode)->isVisible()) << "bar codes only with BarCodeEnabled";
}

// "12a" is refused: the scroll bar is put back to 1, close returns false, the text stays for
// correcting and the image is untouched. Once corrected, the close stores 250 in Plus[1] (row 1 is
// PLU 1) and PluInUse becomes 1.
TEST_F(PluEditFormTest, WrongDataKeepsTheFieldAndBlocksPagingAndClosing) {
    TPluEditForm* form = Open(100);
    station->image().Plus[1].Price = 120;
    Enter(form->Field(1, Price));
    Edit(form, 1, Price)->setText("12a");
    Leave(form->Field(1, Price));
    ASSERT_EQ(ui.infos, std::vector<std::string>{"Wrong data"});
    form->ScrollBar()->setValue(5);
    EXPECT_EQ(form->FirstPlu(), 1) << "the page cannot move away from an invalid field";
    EXPECT_EQ(form->ScrollBar()->value(), 1);
    EXPECT_FALSE(form->close());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Edit(form, 1, Price)->text(), "12a") << "the field keeps its text";
    EXPECT_EQ(station->image().Plus[1].Price, 120);
    EXPECT_FALSE(station->image().Modified);

    Edit(form, 1, Price)->setText("250");
    EXPECT_TRUE(form->close());
    EXPECT_EQ(station->image().Plus[1].Price, 250);
    EXPECT_TRUE(station->image().Modified);
    EXPECT_EQ(station->image().PluInUse, 1);
}

// Entering the field also makes it the keyboard target. Ω is refused, while É and € are accepted
// and stored as the single bytes 0xC9 and 0x80.
TEST_F(PluEditFormTest, TextOutsideTheRegisterSetIsRefused) {
    TPluEditForm* form = Open(100);
    const std::string before = station->image().Plus[3].Descr;
    Enter(form->Field(3, Description));
    EXPECT_EQ(form->KeyboardTarget(), form->Field(3, Description));
    Edit(form, 3, Description)->setText(QString::fromUtf8("CAF\u00c9 \u03a9"));
    Leave(form->Field(3, Description));
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Wrong data"});
    EXPECT_EQ(station->image().Plus[3].Descr, before);

    ui.infos.clear();
    Edit(form, 3, Description)->setText(QString::fromUtf8("CAF\u00c9 1\u20ac"));
    Leave(form->Field(3, Description));
    EXPECT_TRUE(ui.infos.empty());
    EXPECT_EQ(station->image().Plus[3].Descr, "CAF\xc9 1\x80");
}

// Only the current row's panel is enabled, and it reads "2 Tx Plu". With no targets chosen, a
// click queues ChooseTargetsForPlu; once targetsChosen is set, the same click queues SendSinglePlu
// directly.
TEST_F(PluEditFormTest, PanelSendsThePluAskingForTargetsOnlyOnce) {
    TPluEditForm* form = Open(100);
    Enter(form->Field(2, Price));
    ASSERT_TRUE(form->Panel(2)->isEnabled());
    EXPECT_EQ(form->Panel(2)->text(), "2 Tx Plu");
    EXPECT_FALSE(form->Panel(1)->isEnabled());

    form->Panel(2)->click();
    ASSERT_TRUE(station->CommandPending());
    EXPECT_EQ(station->PendingCommand(), Command::ChooseTargetsForPlu);

    station->ResetNextCommand();
    station->selection().targetsChosen = true;
    Enter(form->Field(2, Price));
    form->Panel(2)->click();
    ASSERT_TRUE(station->CommandPending());
    EXPECT_EQ(station->PendingCommand(), Command::SendSinglePlu);
}

// dumpActive is set straight in the engine state, and Refresh carries it to the form: the fields
// become read-only and the panel is disabled, then both are undone when it clears.
TEST_F(PluEditFormTest, ReadOnlyWhileATransferRuns) {
    TPluEditForm* form = Open(100);
    StationInternals::Of(*station).dumpActive = true;
    form1->Refresh();
    EXPECT_TRUE(Edit(form, 1, Price)->isReadOnly());
    Enter(form->Field(4, Price));
    EXPECT_FALSE(form->Panel(4)->isEnabled()) << "no PLU is offered for sending";

    StationInternals::Of(*station).dumpActive = false;
    form1->Refresh();
    EXPECT_FALSE(Edit(form, 1, Price)->isReadOnly());
    Enter(form->Field(4, Price));
    EXPECT_TRUE(form->Panel(4)->isEnabled());
}

// A read of a smaller register leaves the page beyond the PLUs there are:
// the form shows the last of them, and neither closing nor scrolling is
// held up by a row that no longer exists.
TEST_F(PluEditFormTest, APageBeyondTheCountThatShrankIsNotAField) {
    // The test starts on page 50. Each round shrinks the count, first to 20 and then to 0, inside
    // a dumpActive window, and bumps imageRevision so the form sees a changed image. The scroll
    // bar's maximum becomes the count but at least 1, the page start stays within it, and with 0
    // PLUs row 1 is hidden. Closing raises no "Wrong data" for the vanished row. The form is then
    // reopened and scrolled to its end for the next round.
    TPluEditForm* form = Open(100);
    form->ScrollBar()->setValue(50);
    Enter(form->Field(1, Price));
    for (const int count : {20, 0}) {
        SCOPED_TRACE(count);
        StationState& engine = StationInternals::Of(*station);
        engine.dumpActive = true;
        form1->Refresh();
        station->image().Model.PluCount = count;
        ++engine.imageRevision;
        engine.dumpActive = false;
        form1->Refresh();
        EXPECT_EQ(form->ScrollBar()->maximum(), std::max(count, 1));
        EXPECT_LE(form->FirstPlu(), std::max(count, 1));
        EXPECT_EQ(form->Field(1, Price)->isVisible(), count > 0);
        form->ScrollBar()->setValue(1);
        EXPECT_EQ(form->FirstPlu(), 1);
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(ui.infos.empty()) << ui.infos.front();
        form1->Action("Plu1")->trigger();
        form->ScrollBar()->setValue(std::max(count, 1));
    }
}

// The scroll bar takes no focus, so a page step is no leaving of the field:
// the field being typed is checked and stored before the page moves.
TEST_F(PluEditFormTest, APageStepTakesTheValueBeingTyped) {
    // A page step moves the first PLU from 1 to 11, ten rows on, and stores the 999 still being
    // typed. On that page row 2 is PLU 12; "12a" there stops the next step, so the page and the
    // scroll value stay at 11.
    TPluEditForm* form = Open(100);
    station->image().Plus[3].Price = 300;
    Enter(form->Field(3, Price));
    Edit(form, 3, Price)->setText("999");
    form->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(station->image().Plus[3].Price, 999);
    EXPECT_TRUE(station->image().Modified);
    EXPECT_EQ(form->FirstPlu(), 11);
    EXPECT_TRUE(ui.infos.empty());

    Enter(form->Field(2, Price)); // PLU 12
    Edit(form, 2, Price)->setText("12a");
    form->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Wrong data"});
    EXPECT_EQ(form->FirstPlu(), 11) << "the page stays with the wrong field";
    EXPECT_EQ(form->ScrollBar()->value(), 11);
    EXPECT_EQ(Edit(form, 2, Price)->text(), "12a");
}

// A read that brings this form's own PLUs while it is open: Get Data > PLU
// as the operator chooses it, the form read-only meanwhile.
TEST_F(PluEditFormTest, GetDataShowsTheReadPrices) {
    // With 12 PLUs and register 1 online, Get Data > PLU makes the form read-only until the dump
    // ends. Record n of the dump is PLU n + 1, so plus[1] fills row 2 with TEA at 450. Leaving
    // that field afterwards with the same value leaves Modified as it was.
    TPluEditForm* form = Open(12);
    BringOnline(1);
    Enter(form->Field(2, Price));
    form1->Action("PLU3")->trigger();
    ecrSel->OkButton()->click();
    form1->Pump()->FastLoop();
    ASSERT_TRUE(station->DumpActive());
    EXPECT_TRUE(Edit(form, 2, Price)->isReadOnly());
    // Ready answers each request until the context counts none outstanding.
    while (station->Context(1).requestsTotal != 0)
        Ready(1);
    // Every request dumps its whole range of 500 records.
    std::vector<PluFields> plus(PluRequestCodes(12).size() * 500);
    plus[1] = {"TEA", 2, false, 450, 0, 0, ""};
    for (std::size_t first = 0; first < plus.size(); first += 500) {
        std::string data;
        for (std::size_t n = first; n < first + 500; ++n)
            data += PluDumpRecord(plus[n]);
        Dump(1, data);
    }
    ASSERT_FALSE(station->DumpActive());
    form1->Refresh();
    EXPECT_EQ(Edit(form, 2, Description)->text().trimmed(), "TEA");
    EXPECT_EQ(Edit(form, 2, Price)->text(), "450");
    const bool modified = station->image().Modified;
    Leave(form->Field(2, Price));
    EXPECT_TRUE(form->close());
    EXPECT_EQ(station->image().Plus[2].Price, 450);
    EXPECT_EQ(station->image().Modified, modified);
}

} // namespace
