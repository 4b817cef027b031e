// "Messages Editing": a copy of the texts, written back when the form hides.
#include "WindowFixture.h"

#include "StationInternals.h"
#include "TMsgEditForm.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

class MsgEditFormTest : public WindowFixture {
  protected:
    TMsgEditForm* Open() {
        OpenWindows();
        EcrModel& model = station->image().Model;
        model.HeaderLineCount = 4;
        model.LineLen = 18;
        model.CashierNameLen = 14;
        station->image().HeaderLines[1] = "MY SHOP";
        station->image().Modified = false;
        form1->Action("Messages1")->trigger();
        TMsgEditForm* form = form1->MsgEditForm();
        EXPECT_NE(form, nullptr);
        return form;
    }
    static void Enter(QWidget* field) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(field, &in);
    }
    static void Leave(QWidget* field) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
    }
};

TEST_F(MsgEditFormTest, EditsReachTheImageWhenTheFormCloses) {
    TMsgEditForm* form = Open();
    EXPECT_EQ(form->windowTitle(), "Messages Editing");
    EXPECT_EQ(form->Label(5)->text(), "Current Trailer");
    EXPECT_EQ(form->Edit(1)->maxLength(), 18);
    Enter(form->Edit(1));
    form->Edit(1)->setText("YOUR SHOP");
    Leave(form->Edit(1));
    EXPECT_EQ(station->image().HeaderLines[1], "MY SHOP") << "the form works on a copy";
    EXPECT_FALSE(station->image().Modified);

    EXPECT_TRUE(form->close());
    EXPECT_EQ(station->image().HeaderLines[1], "YOUR SHOP");
    EXPECT_TRUE(station->image().Modified);

    station->image().Modified = false;
    form1->Action("Messages1")->trigger();
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(station->image().Modified) << "nothing typed, nothing changed";
}

TEST_F(MsgEditFormTest, CenterPadsTheCurrentLine) {
    TMsgEditForm* form = Open();
    Enter(form->Edit(2));
    form->Edit(2)->setText("ABC");
    form->CenterButton()->click();
    EXPECT_EQ(form->Edit(2)->text(), "       ABC");
    EXPECT_TRUE(form->close());
    EXPECT_EQ(station->image().HeaderLines[2], "       ABC");
}

TEST_F(MsgEditFormTest, CashierNamesAndTheLastEntry) {
    TMsgEditForm* form = Open();
    form->ScrollBar()->setValue(21); // entries 21 to 35: cashiers 6 to 20
    EXPECT_EQ(form->Label(15)->text(), "Cashier 20");
    EXPECT_EQ(form->Edit(15)->maxLength(), 14);
    Enter(form->Edit(15));
    QTest::keyClick(form->Edit(15), Qt::Key_Return);
    EXPECT_EQ(form->FirstEntry(), 21);
    EXPECT_EQ(form->CurrentRow(), 15);

    Enter(form->Edit(3));
    form->Edit(3)->setText(QString::fromUtf8("\u03a9MEGA"));
    Leave(form->Edit(3));
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Wrong data"});
    EXPECT_FALSE(form->close());
    form->Edit(3)->setText("OMEGA");
    EXPECT_TRUE(form->close());
    EXPECT_EQ(station->image().CashierNames[8], "OMEGA");
}

TEST_F(MsgEditFormTest, EditedLinesAreNotLostToATransferOrAQuit) {
    TMsgEditForm* form = Open();
    Enter(form->Edit(1));
    form->Edit(1)->setText("SHOP ONE");
    // A register signs on and a read starts while the form is open.
    StationInternals::Of(*station).dumpActive = true;
    form1->Refresh();
    EXPECT_EQ(station->image().HeaderLines[1], "SHOP ONE");
    EXPECT_TRUE(station->image().Modified);
    EXPECT_TRUE(form->Edit(2)->isReadOnly());
    StationInternals::Of(*station).dumpActive = false;
    form1->Refresh();
    EXPECT_FALSE(form->Edit(2)->isReadOnly());

    station->image().Modified = false;
    Enter(form->Edit(2));
    form->Edit(2)->setText("SHOP TWO");
    ui.answers = {false, false}; // do not save, do not quit
    EXPECT_FALSE(form1->close());
    ASSERT_FALSE(ui.questions.empty());
    EXPECT_EQ(ui.questions.front(), station->Caption(15)) << "the save question knows of the edit";
    EXPECT_EQ(station->image().HeaderLines[2], "SHOP TWO");
}

// The window started before the registers, its defaults with four header
// lines: the first register to sign on sets the model to its own (five header
// lines, 24 columns) in the step that starts its type read. The lines edited
// before are neither refused for the old header count nor dropped.
TEST_F(MsgEditFormTest, EditedLinesSurviveTheModelOfTheFirstSignOn) {
    TMsgEditForm* form = Open();
    ASSERT_FALSE(station->image().Model.SetFromTypeRead);
    station->image().CashierNames[3] = "MARIA";
    Enter(form->Edit(2));
    form->Edit(2)->setText("HIGH STREET");
    Leave(form->Edit(2));
    form->ScrollBar()->setValue(4); // entries 4 to 18: cashier 3 on row 15
    ASSERT_EQ(form->Label(15)->text(), "Cashier 3");
    Enter(form->Edit(15));
    form->Edit(15)->setText("ANNA");
    Leave(form->Edit(15));

    Deliver(1, "!TILL         05-0B   ");
    ASSERT_TRUE(station->DumpActive()) << "the type read started";
    ASSERT_EQ(station->image().Model.HeaderLineCount, 5);
    form1->Refresh();
    EXPECT_EQ(station->image().HeaderLines[2], "HIGH STREET");
    EXPECT_EQ(station->image().CashierNames[3], "ANNA");
    EXPECT_TRUE(station->image().Modified);
    EXPECT_TRUE(ui.infos.empty()) << ui.infos.front();

    // The list is the new model's, and shows the lines as edited.
    form->ScrollBar()->setValue(1);
    EXPECT_EQ(form->Label(6)->text(), "Current Trailer");
    EXPECT_EQ(form->Edit(2)->text(), "HIGH STREET");
    form->ScrollBar()->setValue(5);
    ASSERT_EQ(form->Label(15)->text(), "Cashier 3");
    EXPECT_EQ(form->Edit(15)->text(), "ANNA");
}

// A line typed and then scrolled away from is kept, as if it had been left.
TEST_F(MsgEditFormTest, APageStepKeepsTheLineBeingTyped) {
    TMsgEditForm* form = Open();
    Enter(form->Edit(2));
    form->Edit(2)->setText("SECOND LINE");
    form->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_NE(form->FirstEntry(), 1);
    form->ScrollBar()->setValue(1);
    EXPECT_EQ(form->Edit(2)->text(), "SECOND LINE");
    EXPECT_TRUE(form->close());
    EXPECT_EQ(station->image().HeaderLines[2], "SECOND LINE");

    // A character no register prints keeps the page where it is.
    form1->Action("Messages1")->trigger();
    Enter(form->Edit(3));
    form->Edit(3)->setText(QString::fromUtf8("\u03a9"));
    form->ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Wrong data"});
    EXPECT_EQ(form->FirstEntry(), 1);
    EXPECT_EQ(form->ScrollBar()->value(), 1);
}

// A file made for wider registers, looked at on a station set to a narrower
// model: the edits show what the register prints, and the lines stay whole
// in the image until the operator changes them.
TEST_F(MsgEditFormTest, LookingAtWiderLinesDoesNotCutThem) {
    OpenWindows();
    EcrConfigImage& image = station->image();
    image.Model.HeaderLineCount = 4;
    image.Model.LineLen = 18;
    image.Model.CashierNameLen = 14;
    image.HeaderLines[1] = "TWENTY-FOUR COLUMNS WIDE";
    image.HeaderLines[2] = "ANOTHER 24-COLUMN HEADER";
    image.CashierNames[1] = "A CASHIER OF TWENTY!";
    image.Modified = false;
    form1->Action("Messages1")->trigger();
    TMsgEditForm* form = form1->MsgEditForm();
    EXPECT_EQ(form->Edit(1)->text(), "TWENTY-FOUR COLUMN");
    // A command takes the messages as they are on screen (a save, cancelled).
    form1->Action("SaveConfFile")->trigger();
    ASSERT_EQ(ui.fileRequests.size(), 1u);
    EXPECT_FALSE(image.Modified);
    Enter(form->Edit(2));
    form->Edit(2)->setText("SHORTER");
    Leave(form->Edit(2));
    EXPECT_TRUE(form->close());
    EXPECT_EQ(image.HeaderLines[1], "TWENTY-FOUR COLUMNS WIDE");
    EXPECT_EQ(image.CashierNames[1], "A CASHIER OF TWENTY!");
    EXPECT_EQ(image.HeaderLines[2], "SHORTER");
    EXPECT_TRUE(image.Modified);
}

} // namespace
