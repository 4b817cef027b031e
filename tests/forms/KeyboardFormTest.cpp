// The on-screen keyboard over the editing forms.
#include "WindowFixture.h"

#include "TKeyboardForm.h"
#include "TPluEditForm.h"

#include <QAction>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

class KeyboardFormTest : public WindowFixture {
  protected:
    TKeyboardForm* OpenKeyboard() {
        form1->KeyboardButton()->click();
        TKeyboardForm* keyboard = form1->KeyboardForm();
        EXPECT_NE(keyboard, nullptr);
        return keyboard;
    }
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
    for (int n = 1; n <= TKeyboardForm::Keys; ++n)
        if (!keyboard->Key(n)->isHidden()) shown += keyboard->Key(n)->text();
    EXPECT_EQ(shown, "1234567890QWERTYUIOPASDFGHJKL/ZXCVBNM,.-");
    EXPECT_TRUE(keyboard->Key(11)->isHidden());
    EXPECT_FALSE(keyboard->Key(78)->isHidden()) << "the space bar";

    keyboard->Key(1)->click(); // no editing form has the focus: nothing happens
    EXPECT_TRUE(keyboard->Mirror()->text().isEmpty());
    EXPECT_FALSE(station->image().Modified);
}

TEST_F(KeyboardFormTest, AThreeLineFileShowsThreeKeys) {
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
    station->image().Plus[2].Descr = "ABCDEFGHIJK";
    QLineEdit* target = FocusDescription(2);
    ASSERT_EQ(target->text(), "ABCDEFGHIJK");
    target->setCursorPosition(11);
    TKeyboardForm* keyboard = OpenKeyboard();
    keyboard->Key(12)->click(); // Q
    EXPECT_EQ(target->text(), "ABCDEFGHIJK") << "full, nothing selected";

    target->setSelection(2, 3);
    keyboard->ShowForm();
    keyboard->Key(12)->click();
    EXPECT_EQ(target->text(), "ABQFGHIJK");
    EXPECT_EQ(target->cursorPosition(), 3);
    EXPECT_EQ(keyboard->Mirror()->text(), "ABQFGHIJK");
    EXPECT_EQ(station->image().Plus[2].Descr, "ABCDEFGHIJK") << "stored when the operator moves on";
}

} // namespace
