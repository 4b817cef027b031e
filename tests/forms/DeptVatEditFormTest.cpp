// The departments, VAT and currencies editors: rows that follow the model,
// Enter at the last row, what the entry-limit and rate fields show, and what
// every grid form does under a transfer and with the on-screen keyboard.
#include "WindowFixture.h"

#include "StationInternals.h"
#include "TDeptEditForm.h"
#include "TKeyboardForm.h"
#include "TPluEditForm.h"
#include "TTendEditForm.h"
#include "TVatEditForm.h"

#include <QAction>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Enter and Leave deliver a focus-in or focus-out event straight to one field through
// QApplication::sendEvent, so a form's enter and leave handling runs synchronously without real
// keyboard focus moving.
class EditFormsTest : public WindowFixture {
  protected:
    static void Enter(QWidget* field) {
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(field, &in);
    }
    static void Leave(QWidget* field) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(field, &out);
    }
};

TEST_F(EditFormsTest, EditingItemsOpenTheirForms) {
    OpenWindows();
    for (const char* item : {"Plu1", "Departments1", "VATRates1"})
        EXPECT_TRUE(form1->Action(item)->isEnabled()) << item;
    form1->Action("Departments1")->trigger();
    form1->Action("VATRates1")->trigger();
    ASSERT_NE(form1->DeptEditForm(), nullptr);
    ASSERT_NE(form1->VatEditForm(), nullptr);
    EXPECT_EQ(form1->DeptEditForm()->windowTitle(), "Departments Editing");
    EXPECT_EQ(form1->VatEditForm()->windowTitle(), "VAT Rates Editing");
    TDeptEditForm* made = form1->DeptEditForm();
    made->close();
    form1->Action("Departments1")->trigger();
    // The action reuses the form it made the first time and only shows it again; comparing
    // pointers is what proves no second form was built.
    EXPECT_EQ(form1->DeptEditForm(), made) << "made once, shown again";
    EXPECT_TRUE(made->isVisible());
}

TEST_F(EditFormsTest, DepartmentRowsFollowTheCountAndEntryLimits) {
    OpenWindows();
    EcrModel& model = station->image().Model;
    model.DeptCount = 8;
    model.VatCount = 3;
    model.EntryLimitEnabled = false;
    form1->Action("Departments1")->trigger();
    TDeptEditForm* form = form1->DeptEditForm();
    // Rows run from 1 to TDeptEditForm::Rows, and only the first DeptCount of them are shown: with
    // the count at 8, rows 1 to 8 are visible and every later row is hidden.
    for (int row = 1; row <= TDeptEditForm::Rows; ++row)
        EXPECT_EQ(form->Field(row, 1)->isVisible(), row <= 8) << row;
    EXPECT_FALSE(form->Field(1, 4)->isVisible()) << "entry limits hidden";

    // Enter on the last department stays there; a new price is stored.
    Enter(form->Field(8, 2));
    // Enter comes before the text so the form treats the field as being edited when Return or
    // Leave arrives.
    static_cast<QLineEdit*>(form->Field(8, 2))->setText("0");
    QTest::keyClick(form->Field(8, 2), Qt::Key_Return);
    // Row 8 of the grid is read back from Departments[8], so departments are looked up by their
    // row number.
    EXPECT_EQ(station->image().Departments[8].Price, 0u);
    EXPECT_TRUE(ui.infos.empty());

    Enter(form->Field(2, 3));
    static_cast<QLineEdit*>(form->Field(2, 3))->setText("4");
    Leave(form->Field(2, 3));
    // VAT code 4 is beyond VatCount of 3, so leaving the field reports the error instead of
    // storing it.
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Wrong data"}) << "VAT code 4 of 3";
    // While a field holds refused data the form will not close; once the text is valid, close
    // succeeds and stores it.
    EXPECT_FALSE(form->close());
    static_cast<QLineEdit*>(form->Field(2, 3))->setText("3");
    EXPECT_TRUE(form->close());
    // Typing 3 in the VAT column stores 2, so the form keeps the code one below the number shown.
    EXPECT_EQ(station->image().Departments[2].VatCode, 2);
}

TEST_F(EditFormsTest, VatRatesShowBackInTheirFormat) {
    OpenWindows();
    station->image().Model.VatCount = 3;
    form1->Action("VATRates1")->trigger();
    TVatEditForm* form = form1->VatEditForm();
    for (int row = 1; row <= TVatEditForm::Rows; ++row)
        EXPECT_EQ(form->Field(row)->isVisible(), row <= 3) << row;

    Enter(form->Field(2));
    form->Field(2)->setText("4.5");
    QTest::keyClick(form->Field(2), Qt::Key_Return);
    // The typed "4.5" is stored in hundredths as 450 and written back into the field as " 4.50",
    // with a leading space and two decimals.
    EXPECT_EQ(form->Field(2)->text(), " 4.50");
    EXPECT_EQ(station->image().VatRates[2], 450);
    EXPECT_TRUE(station->image().Modified);

    Enter(form->Field(3));
    form->Field(3)->setText("abc");
    QTest::keyClick(form->Field(3), Qt::Key_Return);
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Wrong data"});
    EXPECT_FALSE(form->close());
    form->Field(3)->setText("100");
    EXPECT_TRUE(form->close());
    // "100" becomes 10000 by the same hundredths rule once the close stores it.
    EXPECT_EQ(station->image().VatRates[3], 10000);
}

TEST_F(EditFormsTest, TenderRowsRatesAndDecimals) {
    OpenWindows();
    EcrModel& model = station->image().Model;
    model.CurrencyCount = 3;
    model.CurrenciesEnabled = true;
    station->image().Tenders[1].ExchangeRate = 125;
    station->image().Tenders[1].RateDecimals = 2;
    form1->Refresh();
    form1->Action("Tenders1")->trigger();
    TTendEditForm* form = form1->TendEditForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), "Currencies Edit Form");
    for (int row = 1; row <= TTendEditForm::Rows; ++row)
        EXPECT_EQ(form->Field(row, 1)->isVisible(), row <= 3) << row;
    auto* rate = static_cast<QLineEdit*>(form->Field(1, 3));
    // An ExchangeRate of 125 with RateDecimals 2 is shown as 1.25.
    EXPECT_EQ(rate->text(), "1.25");
    EXPECT_EQ(rate->toolTip(), "Inserire: 1 / Controvalore Valuta");

    Enter(rate);
    rate->setText(".5");
    QTest::keyClick(rate, Qt::Key_Return);
    // ".5" is stored as the digits 5 with RateDecimals set to 1, so the rate keeps the decimals
    // typed rather than a fixed count.
    EXPECT_EQ(station->image().Tenders[1].ExchangeRate, 5u);
    EXPECT_EQ(station->image().Tenders[1].RateDecimals, 1);

    auto* third = static_cast<QLineEdit*>(form->Field(3, 3));
    Enter(third);
    // A nine-digit rate is refused, the same "Wrong data" path as the VAT field.
    third->setText("123456789");
    QTest::keyClick(third, Qt::Key_Return);
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Wrong data"});
    EXPECT_FALSE(form->close());
    third->setText("2");
    // Button 2 of row 3's decimals group sets that currency's Decimals to 2 as soon as it is
    // clicked.
    form->DecimalsChoice(3)->button(2)->click();
    EXPECT_EQ(station->image().Tenders[3].Decimals, 2);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(station->image().Tenders[3].ExchangeRate, 2u);
}

TEST_F(EditFormsTest, NoFormStoresWhileATransferRuns) {
    OpenWindows();
    EcrModel& model = station->image().Model;
    model.CurrencyCount = 3;
    model.CurrenciesEnabled = true;
    form1->Refresh();
    struct Case {
        const char* item;
        std::function<GridEditForm*()> form;
    };
    const Case cases[] = {
        {"Departments1", [this] { return form1->DeptEditForm(); }},
        {"VATRates1", [this] { return form1->VatEditForm(); }},
        {"Tenders1", [this] { return form1->TendEditForm(); }},
    };
    for (const Case& c : cases)
        form1->Action(c.item)->trigger();

    // Marking a transfer active through StationInternals and calling Refresh lets every open grid
    // form see the state on its next turn.
    StationInternals::Of(*station).dumpActive = true;
    form1->Refresh();
    // The image is copied before typing so the comparison below catches any field that still wrote
    // during the transfer.
    const EcrConfigImage before = station->image();
    for (const Case& c : cases) {
        auto* field = static_cast<QLineEdit*>(c.form()->Field(1, 1));
        EXPECT_TRUE(field->isReadOnly()) << c.item;
        Enter(field);
        field->setText("7");
        QTest::keyClick(field, Qt::Key_Return);
        Leave(field);
    }
    EXPECT_FALSE(form1->TendEditForm()->DecimalsChoice(1)->button(2)->isEnabled());
    // Fields are read-only and the decimals buttons disabled, so Enter, Return and Leave change
    // nothing and raise no message.
    EXPECT_EQ(station->image(), before) << "a read is filling the image";
    EXPECT_TRUE(ui.infos.empty());

    StationInternals::Of(*station).dumpActive = false;
    form1->Refresh();
    for (const Case& c : cases) {
        auto* field = static_cast<QLineEdit*>(c.form()->Field(1, 1));
        EXPECT_FALSE(field->isReadOnly()) << c.item;
        // After the transfer the forms refill their fields from the image, so the typed "7" is
        // gone rather than posted late.
        EXPECT_NE(field->text(), "7") << c.item << ": the page shows the image again";
    }
    EXPECT_TRUE(form1->TendEditForm()->DecimalsChoice(1)->button(2)->isEnabled());
}

// Each form remembers which field the on-screen keyboard types into; closing one form must clear
// only its own.
TEST_F(EditFormsTest, ClosingAFormClearsOnlyItsOwnKeyboardTarget) {
    OpenWindows();
    station->image().Plus[2].Descr = "BREAD";
    form1->Action("Departments1")->trigger(); // its first description is the target
    form1->Action("Plu1")->trigger();
    QLineEdit* description = static_cast<QLineEdit*>(form1->PluEditForm()->Field(2, 1));
    Enter(description);
    description->setCursorPosition(5);

    EXPECT_TRUE(form1->DeptEditForm()->close());
    form1->KeyboardButton()->click();
    TKeyboardForm* keyboard = form1->KeyboardForm();
    ASSERT_NE(keyboard, nullptr);
    keyboard->Key(12)->click(); // Q
    // The departments form was closed after the PLU description took focus, and its closing did
    // not take the target away.
    EXPECT_EQ(description->text(), "BREADQ") << "the PLU description is still the target";

    EXPECT_TRUE(form1->PluEditForm()->close());
    // Closing the PLU form clears its target, so the next key press reaches no field and the text
    // stays "BREADQ".
    EXPECT_EQ(form1->PluEditForm()->KeyboardTarget(), nullptr);
    keyboard->Key(12)->click();
    EXPECT_EQ(description->text(), "BREADQ") << "a closed form is no target";
}

} // namespace
