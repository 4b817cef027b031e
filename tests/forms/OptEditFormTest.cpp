// "General Option Editing": boxes over the options word, stored on close.
#include "WindowFixture.h"

#include "TOptEditForm.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>

namespace {

// Each test opens the form with one options word and one mask through the fixture below; nothing
// is stored until the form closes.
class OptEditFormTest : public WindowFixture {
  protected:
    // The word, the mask and five header lines are set before the menu action builds the form.
    // Modified is cleared so that the Modified checks after a close measure only what the close
    // stored.
    TOptEditForm* Open(uint16_t word, uint16_t mask) {
        OpenWindows();
        station->image().Options.PrinterOptions = word;
        station->image().Model.OptionMask = mask;
        station->image().Model.HeaderLineCount = 5;
        station->image().Modified = false;
        form1->Action("Options")->trigger();
        TOptEditForm* form = form1->OptEditForm();
        EXPECT_NE(form, nullptr);
        return form;
    }
};

// Here the word is 0x0102 and the mask is bit 8, so box 8 shows checked but disabled. Picking
// button 0 and ticking box 9 moves the low bits from 2 to 3 and sets bit 9, giving 3 | 0x100 |
// 0x200, while masked bit 8 keeps its value.
TEST_F(OptEditFormTest, BaudChoiceAndMaskedBoxesOnClose) {
    TOptEditForm* form = Open(2 | (1 << 8), 1 << 8);
    EXPECT_EQ(form->windowTitle(), "General Option Editing");
    EXPECT_EQ(form->BaudChoice()->checkedButton()->text(), "38400");
    EXPECT_FALSE(form->BitBox(8)->isEnabled());
    EXPECT_TRUE(form->BitBox(8)->isChecked());
    EXPECT_TRUE(form->BitBox(9)->isEnabled());
    form->BaudChoice()->button(0)->click(); // "1200"
    form->BitBox(9)->click();
    EXPECT_EQ(station->image().Options.PrinterOptions, 2 | (1 << 8))
        << "nothing is stored before the close";
    EXPECT_TRUE(form->close());
    EXPECT_EQ(station->image().Options.PrinterOptions, 3 | (1 << 8) | (1 << 9));
    EXPECT_TRUE(station->image().Modified);
}

// Bits 4-5 hold 3 and the form checks "5". Button 0 reads "3" and stores 1, so here the shown
// count is the stored value plus two, and button 3 is hidden.
TEST_F(OptEditFormTest, HeaderChoicesWithABase) {
    TOptEditForm* form = Open(3 << 4, 1 << 4);
    QButtonGroup* heads = form->HeadLineChoice();
    EXPECT_EQ(heads->checkedButton()->text(), "5");
    EXPECT_EQ(heads->button(0)->text(), "3");
    EXPECT_FALSE(heads->button(3)->isVisibleTo(form));
    heads->button(0)->click();
    EXPECT_TRUE(form->close());
    EXPECT_EQ((station->image().Options.PrinterOptions >> 4) & 3, 1);
}

// Bits 14, 15, 6 and 7 are set with no mask. A close with nothing touched leaves only 0x00C0: bits
// 14 and 15 are cleared, and Modified is set all the same.
TEST_F(OptEditFormTest, ClosingUntouchedClearsTaxAndAddOnOnly) {
    TOptEditForm* form = Open(0xC000 | 0x00C0, 0);
    EXPECT_FALSE(form->BitBox(14)->isChecked());
    EXPECT_FALSE(form->BitBox(15)->isEnabled());
    EXPECT_TRUE(form->close());
    EXPECT_EQ(station->image().Options.PrinterOptions, 0x00C0);
    EXPECT_TRUE(station->image().Modified);
}

// A count of 21 fails the close check with "Wrong data" and the form stays open; 12 is then
// accepted and stored.
TEST_F(OptEditFormTest, EnabledCashiersOutOfRangeKeepsTheFormOpen) {
    TOptEditForm* form = Open(0, 0);
    QLineEdit* cashiers = form->NumberEdit(3);
    cashiers->setText("21");
    EXPECT_FALSE(form->close());
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Wrong data"});
    cashiers->setText("12");
    EXPECT_TRUE(form->close());
    EXPECT_EQ(station->image().EnabledCashiers, 12);
    EXPECT_TRUE(station->image().Modified);
}

} // namespace
