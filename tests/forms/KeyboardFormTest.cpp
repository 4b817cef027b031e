// The on-screen keyboard over the editing forms.
#include "WindowFixture.h"

#include "StationInternals.h"
#include "TKeyboardForm.h"
#include "TPluEditForm.h"
#include "engine/StationState.h"

#include <QAction>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include <functional>

namespace {

// Adds two helpers to the window fixture: one opens the on-screen keyboard from the main window,
// the other puts the focus in a PLU description field.
class KeyboardFormTest : public WindowFixture {
  protected:
    // Returns the form the main window holds after the button is clicked; EXPECT_NE records a
    // failure when there is none.
    TKeyboardForm* OpenKeyboard() {
        form1->KeyboardButton()->click();
        TKeyboardForm* keyboard = form1->KeyboardForm();
        EXPECT_NE(keyboard, nullptr);
        return keyboard;
    }
    // Opens the PLU editing form and sends a FocusIn event straight to column 1 of the given row,
    // so the keyboard finds a focused editing field to type into.
    QLineEdit* FocusDescription(int row) {
        form1->Action("Plu1")->trigger();
        auto* edit = static_cast<QLineEdit*>(form1->PluEditForm()->Field(row, 1));
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &in);
        return edit;
    }
};

TEST_F(KeyboardFormTest, BuiltInLayoutWithoutAFile) {
    OpenWindows();
    TKeyboardForm* keyboard = OpenKeyboard();
    QString shown;
    // Joins the text of every visible key from 1 to Keys in order, so the expected string checks
    // the layout's order as well as its letters.
    for (int n = 1; n <= TKeyboardForm::Keys; ++n)
        if (!keyboard->Key(n)->isHidden()) shown += keyboard->Key(n)->text();
    EXPECT_EQ(shown, "1234567890QWERTYUIOPASDFGHJKL/ZXCVBNM,.-");
    // The layout leaves gaps: key 11 is hidden and the string skips it, while key 78 is shown.
    EXPECT_TRUE(keyboard->Key(11)->isHidden());
    EXPECT_FALSE(keyboard->Key(78)->isHidden()) << "the space bar";

    keyboard->Key(1)->click(); // no editing form has the focus: nothing happens
    // An empty mirror and an unmodified image show that the click reached no field.
    EXPECT_TRUE(keyboard->Mirror()->text().isEmpty());
    EXPECT_FALSE(station->image().Modified);
}

TEST_F(KeyboardFormTest, AThreeLineFileShowsThreeKeys) {
    // A file of three CRLF-ended lines is expected to give exactly three visible keys, taken in
    // file order: key 1 shows the first line and key 3 the third.
    folder.Write("Keyboard.txt", "\xc0\r\n\xc8\r\nZ\r\n");
    OpenWindows();
    TKeyboardForm* keyboard = OpenKeyboard();
    int shown = 0;
    for (int n = 1; n <= TKeyboardForm::Keys; ++n)
        shown += keyboard->Key(n)->isHidden() ? 0 : 1;
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(keyboard->Key(1)->text(), QString::fromUtf8("\u00c0"));
    EXPECT_EQ(keyboard->Key(3)->text(), "Z");
}

TEST_F(KeyboardFormTest, TypingIntoAFullDescription) {
    OpenWindows();
    // The test treats eleven characters as a full description, so with the cursor at the end and
    // nothing selected the key adds nothing.
    station->image().Plus[2].Descr = "ABCDEFGHIJK";
    QLineEdit* target = FocusDescription(2);
    ASSERT_EQ(target->text(), "ABCDEFGHIJK");
    target->setCursorPosition(11);
    TKeyboardForm* keyboard = OpenKeyboard();
    keyboard->Key(12)->click(); // Q
    EXPECT_EQ(target->text(), "ABCDEFGHIJK") << "full, nothing selected";

    // Selects "CDE", three characters from index 2. The key replaces the selection, so "AB" + "Q"
    // + "FGHIJK" gives "ABQFGHIJK", with the cursor just after the Q at 3.
    target->setSelection(2, 3);
    keyboard->ShowForm();
    keyboard->Key(12)->click();
    EXPECT_EQ(target->text(), "ABQFGHIJK");
    EXPECT_EQ(target->cursorPosition(), 3);
    EXPECT_EQ(keyboard->Mirror()->text(), "ABQFGHIJK");
    // Typing changes only the field. The description reaches the image when the focus leaves, as
    // the FocusOut in the next test shows.
    EXPECT_EQ(station->image().Plus[2].Descr, "ABCDEFGHIJK") << "stored when the operator moves on";
}

// The keyboard stays active while the field it types into changes under it:
// a read brings another description, or the page moves. A key types into
// what the field holds now, not into the text the keyboard copied when it
// was shown.
TEST_F(KeyboardFormTest, AKeyTypesIntoWhatTheFieldHoldsNow) {
    // Each case gives a change made after the keyboard is shown, the text expected once Q is
    // typed, and the PLU whose description must then hold that text.
    struct Case {
        const char* name;
        std::function<void()> change;
        const char* typed;
        int plu; // whose description the field shows now
    };
    const Case cases[] = {
        {"a read ends",
         [this] {
             // A read is simulated while dumpActive is set and the form is refreshed: the
             // description is replaced and imageRevision is bumped. Once the dump ends and the
             // form refreshes again, the field shows "TEA" and Q is appended to it.
             StationState& engine = StationInternals::Of(*station);
             engine.dumpActive = true;
             form1->Refresh();
             station->image().Plus[2].Descr = "TEA";
             ++engine.imageRevision;
             engine.dumpActive = false;
             form1->Refresh();
         },
         "TEAQ", 2},
        // The moved page shows PLU 3 in the field, its text selected: the key
        // replaces it.
        {"the page moves", [this] { form1->PluEditForm()->ScrollBar()->setValue(2); }, "Q", 3},
    };
    // Each case opens fresh windows and ends with TearDown, so the second case starts without the
    // first one's state.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenWindows();
        station->image().Model.PluCount = 100;
        station->image().Plus[2].Descr = "BREAD";
        station->image().Plus[3].Descr = "MILK";
        QLineEdit* target = FocusDescription(2);
        ASSERT_EQ(target->text(), "BREAD");
        target->setCursorPosition(5);
        TKeyboardForm* keyboard = OpenKeyboard();
        // The mirror copies "BREAD" when the keyboard is shown. The cases check that the key types
        // into the field's current text, not into this copy.
        ASSERT_EQ(keyboard->Mirror()->text(), "BREAD");
        c.change();
        keyboard->Key(12)->click(); // Q
        EXPECT_EQ(target->text().toStdString(), c.typed);
        EXPECT_EQ(keyboard->Mirror()->text().toStdString(), c.typed);
        // FocusOut stores the field into the PLU it shows now. For example, after the page moves
        // PLU 3 becomes "Q" while PLU 2 stays "BREAD".
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(target, &out);
        EXPECT_EQ(station->image().Plus[c.plu].Descr, c.typed);
        EXPECT_EQ(station->image().Plus[c.plu == 2 ? 3 : 2].Descr, c.plu == 2 ? "MILK" : "BREAD");
        TearDown();
    }
}

} // namespace
