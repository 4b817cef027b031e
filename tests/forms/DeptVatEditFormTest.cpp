// The departments and VAT editors: rows that follow the model, Enter at the
// last row, and what the entry-limit and rate fields show.
#include "WindowFixture.h"

#include "TDeptEditForm.h"
#include "TTendEditForm.h"
#include "TVatEditForm.h"

#include <QAction>
#include <QButtonGroup>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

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
    for (int row = 1; row <= TDeptEditForm::Rows; ++row)
        EXPECT_EQ(form->Field(row, 1)->isVisible(), row <= 8) << row;
    EXPECT_FALSE(form->Field(1, 4)->isVisible()) << "entry limits hidden";

    // Enter on the last department stays there; a new price is stored.
    Enter(form->Field(8, 2));
    static_cast<QLineEdit*>(form->Field(8, 2))->setText("0");
    QTest::keyClick(form->Field(8, 2), Qt::Key_Return);
    EXPECT_EQ(station->image().Departments[8].Price, 0u);
    EXPECT_TRUE(ui.infos.empty());

    Enter(form->Field(2, 3));
    static_cast<QLineEdit*>(form->Field(2, 3))->setText("4");
    Leave(form->Field(2, 3));
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Wrong data"}) << "VAT code 4 of 3";
    EXPECT_FALSE(form->close());
    static_cast<QLineEdit*>(form->Field(2, 3))->setText("3");
    EXPECT_TRUE(form->close());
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
    EXPECT_EQ(rate->text(), "1.25");
    EXPECT_EQ(rate->toolTip(), "Inserire: 1 / Controvalore Valuta");

    Enter(rate);
    rate->setText(".5");
    QTest::keyClick(rate, Qt::Key_Return);
    EXPECT_EQ(station->image().Tenders[1].ExchangeRate, 5u);
    EXPECT_EQ(station->image().Tenders[1].RateDecimals, 1);

    auto* third = static_cast<QLineEdit*>(form->Field(3, 3));
    Enter(third);
    third->setText("123456789");
    QTest::keyClick(third, Qt::Key_Return);
    EXPECT_EQ(ui.infos, std::vector<std::string>{"Wrong data"});
    EXPECT_FALSE(form->close());
    third->setText("2");
    form->DecimalsChoice(3)->button(2)->click();
    EXPECT_EQ(station->image().Tenders[3].Decimals, 2);
    EXPECT_TRUE(form->close());
    EXPECT_EQ(station->image().Tenders[3].ExchangeRate, 2u);
}

} // namespace
